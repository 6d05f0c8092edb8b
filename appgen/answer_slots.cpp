/*
 * Finds the string in a record that belongs to an answer's name, by a linear search of one
 * constant table. Each row pairs a name with a captureless lambda that picks the string out of
 * whichever record it is handed, so the table itself refers to no record. Reading and writing
 * callers share this search through the two overloads.
 */
#include "appgen/answer_slots.h"

#include <stdexcept>

namespace zepa {
namespace {

// An answer by its name in the content sources, and where the record keeps it.
struct Slot {
  std::string_view name;
  // A function rather than a pointer to member, which could not name a single array element such
  // as best_code[2].
  std::string& (*of)(ApplicantRecord&);
};

// The answer's name is the member's own spelling, so renaming a member means renaming it in the
// content sources too.
#define ZEPA_ANSWER(member)                                               \
  {                                                                       \
#member, [](ApplicantRecord & a) -> std::string& { return a.member; } \
  }
// Names count from 1 and indexes from 0: "best_code_3" is best_code[2].
#define ZEPA_LINE(name, member, i)                                       \
  {                                                                      \
    name, [](ApplicantRecord& a) -> std::string& { return a.member[i]; } \
  }
constexpr Slot kSlots[] = {
    ZEPA_ANSWER(handle),
    ZEPA_ANSWER(handle_abbrev),
    ZEPA_ANSWER(real_name),
    ZEPA_ANSWER(mail_address),
    ZEPA_ANSWER(voice_phone),
    ZEPA_ANSWER(data_phone),
    ZEPA_LINE("postal_address_1", postal_address, 0),
    ZEPA_LINE("postal_address_2", postal_address, 1),
    ZEPA_LINE("postal_address_3", postal_address, 2),
    ZEPA_ANSWER(mod_software),
    ZEPA_ANSWER(mod_kinds),
    ZEPA_ANSWER(mod_coding_involved),
    ZEPA_ANSWER(mod_coded_time),
    ZEPA_ANSWER(modding_time),
    ZEPA_ANSWER(best_mod),
    ZEPA_ANSWER(mods_per_month),
    ZEPA_ANSWER(mod_current_groups),
    ZEPA_ANSWER(mod_past_groups),
    ZEPA_ANSWER(text_art_style),
    ZEPA_ANSWER(text_art_time),
    ZEPA_ANSWER(text_art_two_days),
    ZEPA_ANSWER(pixel_art_style),
    ZEPA_ANSWER(pixel_art_time),
    ZEPA_ANSWER(art_per_month),
    ZEPA_ANSWER(art_current_groups),
    ZEPA_ANSWER(art_past_groups),
    ZEPA_ANSWER(code_languages),
    ZEPA_ANSWER(coding_time),
    ZEPA_ANSWER(loader_time),
    ZEPA_LINE("best_code_1", best_code, 0),
    ZEPA_LINE("best_code_2", best_code, 1),
    ZEPA_LINE("best_code_3", best_code, 2),
    ZEPA_LINE("best_code_4", best_code, 3),
    ZEPA_LINE("best_code_5", best_code, 4),
};
#undef ZEPA_LINE
#undef ZEPA_ANSWER

}  // namespace

std::string& AnswerSlot(ApplicantRecord& a, std::string_view answer) {
  for (const Slot& slot : kSlots) {
    if (slot.name == answer) return slot.of(a);
  }
  throw std::logic_error("the application record has no answer " + std::string(answer));
}

const std::string& AnswerSlot(const ApplicantRecord& a, std::string_view answer) {
  // The cast selects the other overload, which writes nothing itself; the result leaves as const
  // again.
  return AnswerSlot(const_cast<ApplicantRecord&>(a), answer);
}

}  // namespace zepa
