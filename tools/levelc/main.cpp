// levelc: compiles the packaged levels and big puzzles. See docs/levels.md.

#include "tools/levelc/LevelCompiler.h"

#include "engine/base/AutoreleasePool.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Goes to stderr when parse refuses the command line. A new option needs a line here and an entry
// in parse's table.
const char kUsage[] =
    "usage: levelc [--levels DIR] [--big DIR] [--archive FILE] [--big-out DIR] [--json-out DIR]\n"
    "              [--report FILE] [--chart FILE.png] [--sheet FILE.png] [--big-sheet FILE.png]\n"
    "              [--font FONT.ttf]\n"
    "  --levels DIR    level sources: DIR/index.txt and the *.lvl files it lists\n"
    "  --big DIR       big-puzzle sources: DIR/*.big, ids 1..7\n"
    "  --archive FILE  write the level archive (builtin.dat)\n"
    "  --big-out DIR   write DIR/ID.dat for every big puzzle\n"
    "  --json-out DIR  write DIR/levels.json (level records with pictures) and DIR/ID.json\n"
    "  --report FILE   write each level's pieces, cells, frames and changed-cell share, and each big\n"
    "                  puzzle's slices (- = standard output)\n"
    "  --chart FILE    draw a chart of pieces and cells by level position (needs --font)\n"
    "  --sheet FILE    draw a contact sheet of everything read (needs --font)\n"
    "  --big-sheet FILE  draw every big puzzle at full size, frame by frame (needs --font)\n"
    "Nothing is written when a source is refused; the reasons name the file and line.\n";

// An empty string means the option was not given; parse and main both test for that.
struct Options {
    std::string levels, big, archive, bigOut, jsonOut, report, chart, sheet, bigSheet, font;
};

// Fills the options through a table of names and targets, then refuses combinations that lack a
// needed input. An option given twice keeps its last value.
bool parse(int argc, char** argv, Options& options) {
    struct Flag {
        const char* name;
        std::string* value;
    } flags[] = {{"--levels", &options.levels},    {"--big", &options.big},
                 {"--archive", &options.archive},  {"--big-out", &options.bigOut},
                 {"--json-out", &options.jsonOut}, {"--report", &options.report},
                 {"--chart", &options.chart},       {"--sheet", &options.sheet},
                 {"--big-sheet", &options.bigSheet},
                 {"--font", &options.font}};
    for (int i = 1; i < argc; ++i) {
        bool known = false;
        for (Flag& flag : flags) {
            // An option in last place has no value and so counts as unknown. The next argument is
            // taken as it stands: "--levels --big" sets the levels directory to "--big".
            if (std::strcmp(argv[i], flag.name) == 0 && i + 1 < argc) {
                *flag.value = argv[++i];
                known = true;
                break;
            }
        }
        if (!known)
            return false;
    }
    // The archive, the JSON and the chart need level sources; the big-puzzle files and their
    // sheet, tested next, need big-puzzle sources.
    if (options.levels.empty() && (!options.archive.empty() || !options.jsonOut.empty() || !options.chart.empty()))
        return false;
    if (options.big.empty() && (!options.bigOut.empty() || !options.bigSheet.empty()))
        return false;
    // All three pictures carry text, so each needs a font.
    if ((!options.sheet.empty() || !options.chart.empty() || !options.bigSheet.empty()) && options.font.empty())
        return false;
    // The report and the contact sheet accept either kind of source, but at least one must be
    // given.
    return !options.levels.empty() || !options.big.empty();
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Declared before the compiler and therefore destroyed after it, so the pool outlives
    // everything the compiler holds.
    eng::AutoreleasePool pool;
    levelc::Diagnostics diagnostics;
    levelc::LevelCompiler compiler;
    // Both kinds of source are compiled before errors are looked at, so one run reports the
    // mistakes of both.
    if (!options.levels.empty())
        compiler.compileLevels(options.levels, diagnostics);
    if (!options.big.empty())
        compiler.compileBigPuzzles(options.big, diagnostics);
    // An error in either source holds back every output, including those of the other source.
    if (!diagnostics.hasErrors()) {
        if (!options.archive.empty())
            compiler.writeArchive(options.archive, diagnostics);
        // The repeated test stops the remaining outputs once a writer has reported an error. Files
        // written before that are not removed.
        if (!options.bigOut.empty() && !diagnostics.hasErrors())
            compiler.writeBigFiles(options.bigOut, diagnostics);
        if (!options.jsonOut.empty() && !diagnostics.hasErrors())
            compiler.writeJson(options.jsonOut, diagnostics);
        if (!options.report.empty() && !diagnostics.hasErrors())
            compiler.writeReport(options.report, diagnostics);
        if (!options.chart.empty() && !diagnostics.hasErrors())
            compiler.writeChart(options.chart, options.font, diagnostics);
        if (!options.bigSheet.empty() && !diagnostics.hasErrors())
            compiler.writeBigSheet(options.bigSheet, options.font, diagnostics);
        if (!options.sheet.empty() && !diagnostics.hasErrors())
            compiler.writeContactSheet(options.sheet, options.font, diagnostics);
    }
    // Printed on success too, so messages that are not errors still reach the user.
    std::fputs(diagnostics.report().c_str(), stderr);
    // The exit status is 1 for errors in sources or outputs, 2 for a bad command line and 0
    // otherwise.
    if (diagnostics.hasErrors())
        return 1;
    std::printf("levelc: %zu levels, %zu big puzzles\n", compiler.levels().size(),
                compiler.bigPuzzles().size());
    return 0;
}
