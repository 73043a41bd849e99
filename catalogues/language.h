// The two languages of the form and of the program's own words.
#pragma once

namespace prodex {

enum class Language { English, Russian };

}  // namespace prodex
