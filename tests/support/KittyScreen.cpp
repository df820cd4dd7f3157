/*
 * Replays a program's output as a terminal with kitty graphics would and yields the pixels that
 * end up on screen. KittyCommands splits the output into graphics commands; ReplayKitty walks the
 * same output in order, so that cursor movement, deletions and images take effect in sequence.
 * Chunks of one image are gathered until the last, then decoded through DecodeBase64 and ReadPng.
 * Painting waits until the end, when the list of images still shown is known.
 */
#include "KittyScreen.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "PictureCursor.h"

namespace kurvalina {

namespace {

// Lets the system's base64 command do the decoding, through two files in a fresh temporary folder
// that is removed afterwards. A missing folder or a failing command gives an empty string.
std::string DecodeBase64(const std::string& text) {
    char dir[] = "/tmp/kittyscreenXXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        return {};
    }
    const std::string in = std::string(dir) + "/in.b64", out = std::string(dir) + "/out.bin";
    std::ofstream(in, std::ios::binary) << text;
    const std::string command = "base64 -d " + in + " > " + out + " 2>/dev/null";
    std::string bytes;
    if (std::system(command.c_str()) == 0) {
        std::ifstream file(out, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
    }
    ::unlink(in.c_str());
    ::unlink(out.c_str());
    ::rmdir(dir);
    return bytes;
}

} // namespace

std::string KittyCommand::Key(const std::string& name) const {
    auto found = keys.find(name);
    return found == keys.end() ? std::string() : found->second;
}

std::vector<KittyCommand> KittyCommands(const std::string& output) {
    std::vector<KittyCommand> commands;
    // A command runs from ESC _ G to ESC \. One without its terminator ends the parsing, and the
    // commands before it are kept.
    for (std::size_t i = output.find("\033_G"); i != std::string::npos;
         i = output.find("\033_G", i)) {
        const std::size_t end = output.find("\033\\", i);
        if (end == std::string::npos) {
            break;
        }
        // Skips the three bytes of the introducer. From "a=T,f=100;AAAA" come the keys a → T and f
        // → 100 and the payload AAAA; without a semicolon everything is keys.
        const std::string body = output.substr(i + 3, end - i - 3);
        i = end + 2;
        KittyCommand command;
        const std::size_t semicolon = body.find(';');
        std::string keys = body.substr(0, semicolon);
        if (semicolon != std::string::npos) {
            command.payload = body.substr(semicolon + 1);
        }
        std::size_t at = 0;
        while (at < keys.size()) {
            std::size_t comma = keys.find(',', at);
            if (comma == std::string::npos) {
                comma = keys.size();
            }
            const std::string pair = keys.substr(at, comma - at);
            const std::size_t equals = pair.find('=');
            // A key without "=" is stored with an empty value, and a repeated key keeps its last
            // value.
            command.keys[pair.substr(0, equals)] =
                equals == std::string::npos ? std::string() : pair.substr(equals + 1);
            at = comma + 1;
        }
        commands.push_back(std::move(command));
    }
    return commands;
}

// Only format 100, PNG, is decoded. Any other or absent format gives a default image, and
// ReplayKitty takes a width of 0 as a failed decode.
RgbImage DecodeKittyImage(const std::map<std::string, std::string>& keys,
                          const std::string& base64) {
    const std::string data = DecodeBase64(base64);
    return keys.count("f") && keys.at("f") == "100" ? ReadPng(data) : RgbImage{};
}

KittyScreen ReplayKitty(const std::string& output, int cellWidth, int cellHeight, int width,
                        int height) {
    KittyScreen screen;
    screen.width = width;
    screen.height = height;
    // What is on screen, oldest first: the transmission's index and its id.
    std::vector<std::pair<std::size_t, std::string>> shown;
    PictureCursor cursor;
    KittyScreen::Transmission pending;
    std::string pendingData;
    bool inTransmission = false;
    std::size_t i = 0;
    while ((i = output.find('\033', i)) != std::string::npos && i + 1 < output.size()) {
        // An unchanged position means the cursor tracker did not take the sequence, so it is
        // examined below; npos ends the replay.
        if (const std::size_t next = cursor.Follow(output, i); next != i) {
            i = next;
            if (next == std::string::npos) {
                break;
            }
            continue;
        }
        const char kind = output[i + 1];
        if (kind != '_') {
            i += 2;
            continue;
        }
        const std::size_t end = output.find("\033\\", i);
        if (end == std::string::npos) {
            break;
        }
        std::vector<KittyCommand> one = KittyCommands(output.substr(i, end + 2 - i));
        const std::size_t bytes = end + 2 - i;
        i = end + 2;
        // An application command that does not start with G yields nothing and is skipped whole.
        if (one.empty()) {
            continue;
        }
        const KittyCommand& command = one.front();
        if (!inTransmission && command.Key("a") == "d") {
            ++screen.deletions;
            const std::string what = command.Key("d");
            if (what.empty() || what == "a" || what == "A") {
                shown.clear();
            } else if (what == "i" || what == "I") {
                std::erase_if(shown, [&](const auto& s) { return s.second == command.Key("i"); });
            }
            continue;
        }
        if (!inTransmission && command.Key("a") != "T" && command.Key("a") != "t") {
            continue; // a query, or a placement of data sent before: nothing new to show
        }
        if (!inTransmission) {
            pending = {};
            // Keys and cursor position come from the first chunk, since later ones need carry only
            // `m` and payload. That is also why the action checks above apply only outside a
            // transmission.
            pending.keys = command.keys;
            pending.row = cursor.row;
            pending.column = cursor.column;
            pendingData.clear();
            inTransmission = true;
        }
        ++pending.chunks;
        pending.bytes += bytes;
        pendingData += command.payload;
        // A missing `m` also means last, so an unchunked image completes at once. With m=1, m=1,
        // m=0 the three payloads are joined and decoded once, and `chunks` is 3.
        if (command.Key("m") != "1") {
            inTransmission = false;
            pending.image = DecodeKittyImage(pending.keys, pendingData);
            if (pending.image.width == 0) {
                screen.decodeFailed = true;
            }
            const std::string id = pending.keys.count("i") ? pending.keys.at("i") : "";
            // A new image replaces the one shown under the same id, while images without an id
            // pile up.
            std::erase_if(shown, [&](const auto& s) { return !id.empty() && s.second == id; });
            // The index is taken before the push, so it is the one the new entry will get.
            shown.emplace_back(screen.transmissions.size(), id);
            screen.transmissions.push_back(std::move(pending));
        }
    }
    screen.pixels.assign(static_cast<std::size_t>(width) * height, KittyScreen::kUntouched);
    // Oldest first, so newer images cover older ones.
    for (const auto& [index, id] : shown) {
        const KittyScreen::Transmission& t = screen.transmissions[index];
        // Row 2, column 3 with cells of 6 × 13 puts the corner at left 18, top 26. The loops clip
        // at the right and bottom edges.
        const int left = t.column * cellWidth, top = t.row * cellHeight;
        for (int y = 0; y < t.image.height && top + y < height; ++y) {
            for (int x = 0; x < t.image.width && left + x < width; ++x) {
                if (t.image.Alpha(x, y) == 0) {
                    continue; // a hole: what lies below shows
                }
                screen.pixels[static_cast<std::size_t>(top + y) * width + left + x] =
                    t.image.At(x, y);
            }
        }
    }
    return screen;
}

} // namespace kurvalina
