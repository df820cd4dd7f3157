// Compares the shape cases as GDI drew them under Wine (ShapeDump.exe's output, the file named
// as the argument) with the same cases drawn here, case by case and pixel for pixel.
// Exit status 0 when every case matches but those known to differ, 1 otherwise.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "ShapeCases.h"

namespace {

// Cases where our pixels are not yet GDI's, each with the reason. A case here that comes to match
// fails the comparison, so that the list stays true.
const std::map<std::string, std::string> kKnownDifferences = {
    {"line width 3 diagonal",
     "wide pens: GDI fills a polygon around the line whose round ends are not a true circle; "
     "ours are the pixels within half the width of the segment"},
    {"line width 5 steep", "wide pens: as for \"line width 3 diagonal\""},
    {"polyline width 3", "wide pens: as for \"line width 3 diagonal\""},
    {"ellipse 11 x 8",
     "GDI's ellipse is nearly an octagon in this box; our inset of the radii, which gives GDI's "
     "pixels in seven boxes of ten, leaves it 4 pixels apart"},
    {"ellipse 3 x 8",
     "Wine and the documentation part: Wine fills runs far right of the box on its top and "
     "bottom rows and leaves the outline short of them, where Ellipse's documentation bounds "
     "the ellipse by its rectangle; ours stays inside the box and touches all four sides"},
    {"ellipse width 3", "wide pens on an ellipse: GDI's outline is not the difference of two "
                        "ellipses that ours is"},
};

// Cases where Wine departs from the documentation, and not even the same way in each of its
// bitmaps: Debian 13's Wine 10 draws the 3 x 8 ellipse's stray runs in a DIB section but not in a
// bitmap compatible with a pseudo console's window. Their copies onto the window are not judged.
const std::set<std::string> kWineUnsettled = {"ellipse 3 x 8"};

// Answers where Wine and Microsoft's documentation part: the documentation is followed.
const std::map<std::string, std::string> kDocumentedAnswers = {
    {"answer: FillRect with a pen for a brush",
     "Wine fills with whatever it selected and answers 1; the documentation answers 0 when "
     "FillRect fails, and a pen is no brush to fill with"},
    {"answer: FillRect with a deleted brush",
     "Wine answers 1 for a brush it could not select; as above, here 0 (plus DeleteObject's 1)"},
};

// The pictures of a dump, by case name.
std::map<std::string, std::string> Split(const std::string& dump) {
    std::map<std::string, std::string> cases;
    std::istringstream in(dump);
    std::string line, name;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.rfind("case ", 0) == 0) {
            name = line.substr(5);
            cases[name];
        } else if (!name.empty()) {
            cases[name] += line + "\n";
        }
    }
    return cases;
}

int Differing(const std::string& a, const std::string& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
        const char ca = i < a.size() ? a[i] : ' ';
        const char cb = i < b.size() ? b[i] : ' ';
        count += (ca != cb || ca == '?') ? 1 : 0;
    }
    return count;
}

// GDI's picture and ours, side by side.
void ShowBoth(const std::string& gdi, const std::string& ours) {
    std::istringstream a(gdi), b(ours);
    std::string la, lb;
    std::cout << "    GDI under Wine          here\n";
    while (std::getline(a, la) && std::getline(b, lb)) {
        std::cout << "    " << la << "    " << lb << "\n";
    }
}

std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream read;
    read << file.rdbuf();
    return read.str();
}

struct Tally {
    int matched = 0, known = 0, failures = 0;
};

// One picture of ours against GDI's of the same name; `exact` allows no known difference.
void ComparePicture(const std::map<std::string, std::string>& gdi, const std::string& name,
                    const std::string& gdiName, const std::string& mine, bool exact, Tally& tally) {
    auto found = gdi.find(gdiName);
    if (found == gdi.end()) {
        std::cout << "FAIL: " << name << ": not in GDI's dump\n";
        ++tally.failures;
        return;
    }
    const int differing = Differing(found->second, mine);
    auto expected = exact ? kKnownDifferences.end() : kKnownDifferences.find(gdiName);
    if (differing == 0 && expected == kKnownDifferences.end()) {
        ++tally.matched;
    } else if (differing != 0 && expected != kKnownDifferences.end()) {
        ++tally.known;
        std::cout << "known: " << name << ": " << differing << " pixels differ ("
                  << expected->second << ")\n";
    } else if (differing == 0) {
        std::cout << "FAIL: " << name << " matches GDI now: take it off the known list\n";
        ++tally.failures;
    } else {
        std::cout << "FAIL: " << name << ": " << differing << " pixels differ\n";
        ShowBoth(found->second, mine);
        ++tally.failures;
    }
}

} // namespace

// With a second file, ShapeVtDump.exe's output from a pseudo console: the cases drawn on the
// window's context there are compared instead of those drawn here, and those drawn by GDI in a
// memory bitmap and copied onto the window ("copied: NAME") must be GDI's pixels exactly.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: kurvalina_shape_compare <ShapeDump.exe's output> "
                     "[ShapeVtDump.exe's output]\n";
        return 2;
    }
    const std::map<std::string, std::string> gdi = Split(ReadFile(argv[1]));
    Tally tally;
    if (argc == 3) {
        const std::string copied = "copied: ";
        const std::map<std::string, std::string> window = Split(ReadFile(argv[2]));
        for (std::size_t i = 0; i < shapes::CaseCount(); ++i) {
            const std::string name = shapes::CaseName(i);
            for (const std::string& drawn : {name, copied + name}) {
                auto found = window.find(drawn);
                if (drawn != name && kWineUnsettled.count(name) != 0) {
                    ++tally.known;
                    std::cout << "not judged: " << drawn << " (Wine draws it two ways)\n";
                } else if (found == window.end()) {
                    std::cout << "FAIL: " << drawn << ": not drawn on the window\n";
                    ++tally.failures;
                } else {
                    ComparePicture(gdi, drawn, name, found->second, drawn != name, tally);
                }
            }
        }
    } else {
        for (std::size_t i = 0; i < shapes::CaseCount(); ++i) {
            const std::string name = shapes::CaseName(i);
            ComparePicture(gdi, name, name, Split(shapes::DrawCase(i)).at(name), false, tally);
        }
    }
    // The answers, each a case of its own.
    for (const auto& [name, mine] :
         argc == 3 ? std::map<std::string, std::string>{} : Split(shapes::Answers())) {
        auto found = gdi.find(name);
        auto documented = kDocumentedAnswers.find(name);
        const bool same = found != gdi.end() && found->second == mine;
        if (documented != kDocumentedAnswers.end() && !same) {
            ++tally.known;
            std::cout << "documented: " << name << ": here " << mine << "    ("
                      << documented->second << ")\n";
        } else if (documented != kDocumentedAnswers.end()) {
            std::cout << "FAIL: " << name << " answers as Wine now: take it off the list\n";
            ++tally.failures;
        } else if (!same) {
            std::cout << "FAIL: " << name << ": GDI answers "
                      << (found == gdi.end() ? std::string("nothing\n") : found->second)
                      << "    here " << mine;
            ++tally.failures;
        } else {
            ++tally.matched;
        }
    }
    std::cout << tally.matched << " cases match GDI, " << tally.known << " known to differ, "
              << tally.failures << " failed\n";
    return tally.failures == 0 ? 0 : 1;
}
