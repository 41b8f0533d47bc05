#pragma once
// What differs between the SDK's server clients: the fixed headers, the body cipher and the base address.
// Every client of the request pipeline (QMRequestMgr<T>) implements it.
#include <string>

namespace QM {

class IQMRequest {
  public:
    virtual ~IQMRequest() = default;

    // Fills the client's fixed headers into its HeaderDict; called once when the client is created.
    virtual void Init() = 0;
    // The request JSON as body text (identity for clients without a cipher). May throw on a bad cipher
    // setting.
    virtual std::string Encrypt(const std::string& input) = 0;
    // A reply body as JSON text (identity for clients without a cipher). May throw when the text does not
    // decipher.
    virtual std::string Decrypt(const std::string& input) = 0;
    // The client's base address, read from the SDK configuration on every call.
    virtual std::string GetUrl() = 0;
};

} // namespace QM
