// AnswerSlot: the link between the answers the forms source names and the
// record's members. Every text answer the forms ask lands in a member of its
// own, and every answer the file's sections print is one the forms ask.
#include "appgen/answer_slots.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>

#include "appgen/content/app_file_sections.h"
#include "appgen/content/forms.h"

namespace zepa {
namespace {

const QuestionnaireForms& kForms = content::kQuestionnaireForms;
const Form* const kAllForms[] = {&kForms.personal, &kForms.modder, &kForms.artist, &kForms.coder};

// The drawing mediums are toggles, not typed answers.
bool IsToggle(const AnswerField& f) { return f.group == "mediums"; }

TEST(AnswerSlot, EveryTypedAnswerOfTheFormsHasAMemberOfItsOwn) {
  ApplicantRecord a;
  std::set<const std::string*> members;
  int typed = 0;
  for (const Form* form : kAllForms) {
    for (const AnswerField& field : form->fields) {
      if (IsToggle(field)) continue;
      SCOPED_TRACE(std::string(field.answer));
      ++typed;
      std::string& slot = AnswerSlot(a, field.answer);
      EXPECT_TRUE(members.insert(&slot).second) << "two answers share a member";
      slot = std::string(field.answer);
      EXPECT_EQ(AnswerSlot(static_cast<const ApplicantRecord&>(a), field.answer), field.answer);
    }
  }
  EXPECT_EQ(a.handle, "handle");
  EXPECT_EQ(a.postal_address[2], "postal_address_3");
  EXPECT_EQ(a.best_code[4], "best_code_5");
  EXPECT_EQ(static_cast<int>(members.size()), typed);
}

TEST(AnswerSlot, AnUnknownNameIsAFaultOfTheBuild) {
  ApplicantRecord a;
  EXPECT_THROW(AnswerSlot(a, "handle_2"), std::logic_error);
  EXPECT_THROW(AnswerSlot(a, "medium_ansi"), std::logic_error);
}

// The sections print "{answer}": each must be asked by some form.
TEST(AnswerSlot, EveryAnswerTheSectionsPrintIsAskedByAForm) {
  std::set<std::string> asked;
  for (const Form* form : kAllForms) {
    for (const AnswerField& field : form->fields) asked.insert(std::string(field.answer));
  }
  const AppFileSections& s = content::kAppFileSections;
  for (const FileSection* section : {&s.personal, &s.modder, &s.artist, &s.coder}) {
    for (const SectionLine& line : section->lines) {
      std::string_view text = line.text;
      for (std::size_t open; (open = text.find('{')) != std::string_view::npos;) {
        const std::size_t close = text.find('}', open);
        ASSERT_NE(close, std::string_view::npos) << line.text;
        const std::string name(text.substr(open + 1, close - open - 1));
        EXPECT_TRUE(asked.contains(name)) << "the sections print " << name << ", which no form asks";
        text.remove_prefix(close + 1);
      }
    }
  }
}

}  // namespace
}  // namespace zepa
