#pragma once

#include <string>
#include <string_view>

#include "texts/Texte.h"

namespace morvane {

// The help of morvane-cli in the language asked for: each description of a
// command or an option, and the headings of the help, is written in English
// where the command line is built and looked up here by those words. A text
// this table does not hold stays as it is.
std::string CliHelpIn(std::string_view english, Language language);

}  // namespace morvane
