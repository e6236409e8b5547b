// Writes Demo.bws, Demo.drm and Demo.FS of the demo layout into the given folder.
#include "DemoLayout.h"
#include "diagram/LayoutFiles.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    const diagram::Layout layout = diagram::demoLayout();
    const std::string path = folder + "/Demo.bws";
    // Written before the layout file; the callback answers true whatever string it gets.
    const auto routes = diagram::writeRouteFile(diagram::routeFilePath(path), layout, diagram::RouteTimeUnit::Milliseconds,
                                                [](const std::string &) { return true; });
    // The layout file is written while this list is built, so both files have been tried before
    // the first error is printed and the program returns 1.
    for (const auto &result : {diagram::writeLayoutFile(path, layout), routes}) {
        if (!result.ok) {
            std::fprintf(stderr, "%s\n", result.error.c_str());
            return 1;
        }
    }
    return 0;
}
