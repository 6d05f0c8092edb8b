// RunGenerator over the content compiled into the program.
#include "appgen/content/app_file_block.h"
#include "appgen/content/app_file_sections.h"
#include "appgen/content/appgen_content.h"
#include "appgen/content/forms.h"
#include "appgen/content/logo_script.h"
#include "appgen/content/menu_entries.h"
#include "appgen/content/renamed_notice.h"
#include "appgen/generator.h"

namespace zepa {

int RunGenerator(Pc m) {
  // Filled by position, so the order must follow GeneratorContent's members. Neighbours such as
  // the menu and form screens share a type, and swapping them would still compile.
  const GeneratorContent content{
      content::kGeneratorFont,      content::kMenuScreen,         content::kFormScreen,
      content::kMailScreen,         content::kFarewellScreen,     content::kLogoScript,
      content::kLogoName,           content::kAppFileLogo,        content::kAppFileCredits,
      content::kAppFileSections,    content::kQuestionnaireForms, content::kAppFileRenamedNotice,
      content::kPositionMenuEntries};
  // The local outlives the run, which ends before this call returns or unwinds through it.
  return RunGeneratorWith(m, content);
}

}  // namespace zepa
