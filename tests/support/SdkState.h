#pragma once
// Puts the SDK's process-wide state (login bootstrap, global data, countdown envelopes, clock offset,
// balance sink, account token) back to a fresh start, for tests that run the SDK's login.
namespace testing_support {

void ResetSdkState();

} // namespace testing_support
