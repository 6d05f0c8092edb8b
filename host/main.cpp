// zepamag / zepaapp: the program named at build time on the best live host.
#include "host/launcher.h"

int main() { return zepa::LaunchProgram(ZEPA_PROGRAM_NAME); }
