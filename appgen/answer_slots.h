#pragma once
// Where the ApplicantRecord keeps each answer the forms and the file's
// sections name: the one link between an answer's name in the content
// sources and the record's members.
#include <string>
#include <string_view>

#include "appgen/generator_state.h"

namespace zepa {

// The answer of that name. A name the record lacks is a fault of the build,
// not of the applicant: std::logic_error.
std::string& AnswerSlot(ApplicantRecord& a, std::string_view answer);
const std::string& AnswerSlot(const ApplicantRecord& a, std::string_view answer);

}  // namespace zepa
