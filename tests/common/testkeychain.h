#pragma once

// The credential-store service every keychain test writes under: never the product's own, so a
// test run outside the private test session leaves a developer's pairing and voice key alone.

namespace vt::test {

inline constexpr const char *kKeychainService = "io.vitrella.promoter.test";

} // namespace vt::test
