// The program's version, the one place it is written: the banner shows it as
// Ver2.33H, the tools' --version print it, and the build reads it from here
// for the packages it makes.
#pragma once

namespace kelvaro {

inline constexpr int kVersionMajor = 2;
inline constexpr int kVersionMinor = 33;
inline constexpr char kVersionLetter = 'H';

// "2.33H"
inline constexpr char kVersionText[] = {'0' + kVersionMajor,      '.',
                                        '0' + kVersionMinor / 10, '0' + kVersionMinor % 10,
                                        kVersionLetter,           '\0'};

}  // namespace kelvaro
