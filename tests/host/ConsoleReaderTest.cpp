#include "host/ConsoleReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class ConsoleReaderTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(::pipe(fds), 0); }
    void TearDown() override {
        CloseWriter();
        ::close(fds[0]);
    }
    void Write(const std::string& s) {
        ASSERT_EQ(::write(fds[1], s.data(), s.size()), static_cast<ssize_t>(s.size()));
    }
    void CloseWriter() {
        if (fds[1] >= 0) ::close(fds[1]);
        fds[1] = -1;
    }
    // Takes lines until `count` arrived or the input ended (bounded, so a broken reader fails the test
    // instead of hanging it).
    static std::vector<std::string> Take(host::ConsoleReader& r, std::size_t count) {
        std::vector<std::string> out;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (out.size() < count && !r.AtEnd() && std::chrono::steady_clock::now() < deadline) {
            if (auto line = r.TryPop())
                out.push_back(*line);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return out;
    }
    int fds[2] = {-1, -1};
};

TEST_F(ConsoleReaderTest, LinesArriveWholeWhateverTheChunks) {
    host::ConsoleReader reader(fds[0]);
    EXPECT_FALSE(reader.TryPop());
    Write("wait 1\nta");
    EXPECT_EQ(Take(reader, 1), std::vector<std::string>{"wait 1"});
    EXPECT_FALSE(reader.TryPop()) << "half a line is not a line";
    Write("p Button\r\n\nexpect");
    EXPECT_EQ(Take(reader, 2), (std::vector<std::string>{"tap Button", ""}));
    Write(" Title exists");
    CloseWriter();
    // The last line counts even without a line break; then the input is over.
    EXPECT_EQ(Take(reader, 5), std::vector<std::string>{"expect Title exists"});
    EXPECT_TRUE(reader.AtEnd());
}

TEST_F(ConsoleReaderTest, StopsWhileNothingIsTyped) {
    // Destroying the reader must not wait for input that never comes.
    { host::ConsoleReader reader(fds[0]); }
}

} // namespace
