/*
 * Turns a page number counted from 1 into its stored source and wipe flag, or a default entry when
 * out of range.
 */
#include "reader/page_catalogue.h"

namespace zepa {

namespace {
constexpr int kPageClearingFirst = 3;
}  // namespace

CataloguePage LookUpPage(const ReaderContent& content, int n) {
  if (n < 1 || static_cast<std::size_t>(n) > content.pages.size()) return {};
  return {content.pages[n - 1], n == kPageClearingFirst};
}

}  // namespace zepa
