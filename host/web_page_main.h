#pragma once
// The helper mode of TavoDesk (--web-page URL --title TITLE [--dark]): one in-app web page in a
// window of its own, in a process that turns on the shared GL contexts the web engine needs.
namespace tavo {

bool isWebPageInvocation(int argc, char** argv);
int runWebPageWindow(int argc, char** argv);

} // namespace tavo
