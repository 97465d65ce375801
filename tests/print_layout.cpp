// Prints the main window's layout table as JSON, for the end-to-end scripts, which cannot read
// the C++ header: {"client": [w, h], "controls": {"pbR": [left, top, width, height], ...},
// "separators": [[left, y, right], ...]}.
#include "MainLayout.h"

#include <cstdio>

int main()
{
    std::printf("{\"client\": [%d, %d], \"controls\": {", MainLayout::Client.width(),
                MainLayout::Client.height());
    const char* comma = "";
    for (const MainLayout::Place& place : MainLayout::Controls) {
        const QRect& r = place.bounds;
        std::printf("%s\"%.*s\": [%d, %d, %d, %d]", comma, int(place.name.size()),
                    place.name.data(), r.x(), r.y(), r.width(), r.height());
        comma = ", ";
    }
    std::printf("}, \"separators\": [");
    comma = "";
    for (const MainLayout::Separator& line : MainLayout::Separators) {
        std::printf("%s[%d, %d, %d]", comma, line.left, line.y, line.right);
        comma = ", ";
    }
    std::printf("]}\n");
    return 0;
}
