#pragma once
// The --html page's text around its data, generated at build time by report/embed.mjs (only
// in builds that had npm: MESHSIMPLIFY_HTML_REPORT is then defined).

#include <string>

// Everything before the data: the head, the styles, the layout.
const std::string& ReportPageHead();
// Everything after the data: the bundled script (the viewer and three.js) and the end.
const std::string& ReportPageTail();
// The three.js version inside the page.
const char* ReportThreeVersion();
