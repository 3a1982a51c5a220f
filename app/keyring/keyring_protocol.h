#pragma once
// What the application and its keychain helper (quorval-keyring) say to each
// other. One operation per run of the helper:
//
//   quorval-keyring read|write|remove <entry>
//
// The secret never goes on the command line: a write takes it on the
// helper's standard input (UTF-8, up to kMaxSecretBytes), a read gives it on
// the standard output. The output is one word on its own line, then what
// goes with it:
//
//   found\n<secret>     exit code 0 (read)
//   absent\n            exit code 0 (read, remove: no such entry)
//   done\n              exit code 0 (write, remove)
//   error\n<text>       exit code 1 (the keychain's own error text)
//
// A usage mistake gives exit code 2 and nothing on the standard output.

#include <QByteArrayView>
#include <QLatin1StringView>

namespace KeyringProtocol {

// The keychain service holding every entry of the application; earlier
// versions kept the session under it too, so it never changes.
inline constexpr QLatin1StringView kService{"QUORVAL"};

inline constexpr QLatin1StringView kRead{"read"};
inline constexpr QLatin1StringView kWrite{"write"};
inline constexpr QLatin1StringView kRemove{"remove"};

inline constexpr QByteArrayView kFound{"found"};
inline constexpr QByteArrayView kAbsent{"absent"};
inline constexpr QByteArrayView kDone{"done"};
inline constexpr QByteArrayView kError{"error"};

inline constexpr int kExitFine = 0;
inline constexpr int kExitKeychainError = 1;
inline constexpr int kExitUsage = 2;

// A kept session is a few hundred bytes: anything far larger is refused.
inline constexpr qsizetype kMaxSecretBytes = 64 * 1024;
// The longest answer worth reading: a word, its line end and a secret.
inline constexpr qsizetype kMaxAnswerBytes = kMaxSecretBytes + 64;

} // namespace KeyringProtocol
