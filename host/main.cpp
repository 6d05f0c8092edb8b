// zepamag / zepaapp: the program named at build time on the best live host.
#include "host/launcher.h"

int main(int argc, char** argv) { return zepa::LauncherMain(ZEPA_PROGRAM_NAME, argc, argv); }
