/*
 * Keeps a reference to the DataFolder given at construction, which must outlive this object.
 */
#pragma once
namespace engine {
class DataFolder;
class CrashReporter {
  public:
    explicit CrashReporter(DataFolder& folder) : folder_(folder) {}

  private:
    DataFolder& folder_;
};
} // namespace engine
