// The seven pages in the order of the contents menu. The lines themselves are
// compiled from pages/*.txt; only the kinds are decided here.
#include "reader/content/pages.h"

namespace zepa::content {

extern const std::span<const std::string_view> kJuneNewsLines;
extern const std::span<const std::string_view> kMemberListLines;
extern const std::span<const std::string_view> kDevelopmentOfPcLines;
extern const std::span<const std::string_view> kBbsCritiqueLines;
extern const std::span<const std::string_view> kMagNewsLines;
extern const std::span<const std::string_view> kSysopLifeLines;
extern const std::span<const std::string_view> kArchiveListLines;

const std::array<PageSource, 7> kPages = {{
    {PageKind::kFramed, kJuneNewsLines},
    {PageKind::kList, kMemberListLines},
    {PageKind::kFramed, kDevelopmentOfPcLines},
    {PageKind::kFramed, kBbsCritiqueLines},
    {PageKind::kFramed, kMagNewsLines},
    {PageKind::kFramed, kSysopLifeLines},
    {PageKind::kList, kArchiveListLines},
}};

}  // namespace zepa::content
