#pragma once
// The online search: the engine's address for a keyword and page, the keyword's query form,
// the hit count read from the engine's page, and the compact result page the program shows.
#include <optional>
#include <string>
#include <string_view>

namespace web {

inline constexpr int kResultsPerPage = 30;
// The search engine the program asks; tests send the request elsewhere through the services.
inline constexpr char kSearchEngineHost[] = "mp3.baidu.com";
// The maker's addresses.
inline constexpr char kHomePageAddress[] = "http://www.tellan-studio.example/";
inline constexpr char kHelpPageAddress[] = "http://www.tellan-studio.example/rivoruz5.uzu";
inline constexpr char kScrivoDownloadAddress[] = "http://www.tellan-studio.example/scrivo/";

// Each byte: a blank gives "+", 0-9 A-Z a-z stay, every other byte gives "%" and two
// upper-case hexadecimal digits.
std::string EncodeSearchWord(std::string_view text);

// The keyword as it goes into the query: blanks and control characters trimmed at both ends;
// a keyword with a blank inside is encoded, any other goes in as its bytes. Empty when nothing
// is left.
std::string QueryKeyword(std::string_view typed);

// The engine's result page address for a keyword in query form; page 2 on adds "&pn=".
std::string SearchAddress(std::string_view queryWord, int page);

// The hit count of the engine's page, or nothing when it cannot be read (then the user is told
// that nothing was found). Negative counts and counts beyond the integer range are unreadable.
std::optional<int> ReadHitCount(std::string_view body);

// The compact result page for an engine page: the fixed header, one numbered link per result
// cell starting after (page - 1) * 30, and the page end. The engine's link and title go in as
// escaped text (the title without its tags), never as markup.
std::string BuildResultPage(std::string_view body, int page);

// The fixed first line of every result page.
std::string_view ResultPageHeader();

// The message shown when the count cannot be read.
std::string UnreadableCountMessage();

// The download-link page for a movie address: the 11-line template with every "#1" replaced
// once by the whole address, escaped, each line ended by CR LF.
std::string DownloadLinkPage(std::string_view address);

}  // namespace web
