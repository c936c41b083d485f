// A names table whose chat names are Cyrillic and accented, and what the converter makes of
// the sample loot history with it.
#pragma once

#include <filesystem>
#include <fstream>

namespace vemra::tallymark::converter::testing {

inline void writeUnicodeNames(const std::filesystem::path& path) {
    std::ofstream(path, std::ios::binary) << "discordName,inGameName\n"
                                             "влад.к,Владимир\n"
                                             "zoë,Zoë\n"
                                             "ærwen,Ærwen\n";
}

// The sample loot history's commands with the chat names of the table above; Ingrid is not
// in it and keeps her in-game name.
inline constexpr const char* kLootCommandsWithUnicodeNames =
    "!dkp [add] [zoë] [250] [17204] [Eye of Sulfuras]\n"
    "!dkp [add] [ærwen] [120] [17063] [Band of Sulfuras & Flame]\n"
    "!dkp [add] [влад.к] [-15] [19137] [Onslaught Girdle]\n"
    "!dkp [add] [Ingrid] [80] [18713] [Lok'delar, Stave of the Ancient Keepers]\n";

}  // namespace vemra::tallymark::converter::testing
