#pragma once

// Term tables written for the layout tests: every English term set again in the words of
// another language, at the length that language's texts usually run to (German, Russian and
// Malay longer than English, Japanese shorter), with the same placeholders, markup and
// numbers, in that language's script and punctuation (Thai and Japanese without spaces
// between words). They stand in for the real translations wherever a screen's room for text
// is measured.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace languagetest {

using Terms = std::map<std::string, std::string>;

// The codes there are samples for.
const std::vector<std::string>& SampleCodes();
// The English table of data/locale.
const Terms& EnglishTerms();
// The English terms rewritten in the sample words of `code`.
Terms SampleTable(std::string_view code);
// The codes of the term tables in data/locale.
std::vector<std::string> TableCodes();

}  // namespace languagetest
