/*
 * Reads path data one command at a time and replays it as calls on a Path. A command letter stays
 * in force while numbers follow it, and the last curve's control point is remembered so that S and
 * T can continue it smoothly. Errors go through f.Fail, and the loop relies on that call not
 * returning: after a bad number the read position has not moved.
 */
#include "platform/render/ShapePathData.h"

#include <cctype>
#include <cstdlib>

namespace engine::shapedesc {

using shape::Path;

Path ParsePathData(const std::string& d, const Fields& f) {
    Path path;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < d.size() && (std::isspace(static_cast<unsigned char>(d[i])) || d[i] == ',')) ++i;
    };
    auto number = [&]() -> float {
        skip();
        const char* begin = d.c_str() + i;
        char* end = nullptr;
        const float v = std::strtof(begin, &end);
        if (end == begin) f.Fail(fmt::format("bad number in path data at offset {}", i));
        i += static_cast<std::size_t>(end - begin);
        return v;
    };
    // Tells whether another set of arguments follows without a new letter. When it says no, cmd is
    // set to 0, so the next token, if there is one, has to be a letter.
    auto more = [&] {
        skip();
        return i < d.size() && (std::isdigit(static_cast<unsigned char>(d[i])) || d[i] == '-' || d[i] == '+' || d[i] == '.');
    };
    char cmd = 0;
    Vec2f lastCtrl{};
    char lastCmd = 0;
    while (true) {
        skip();
        if (i >= d.size()) break;
        if (std::isalpha(static_cast<unsigned char>(d[i]))) {
            cmd = d[i++];
        } else if (!cmd) {
            f.Fail("path data must start with a command");
        }
        const bool rel = std::islower(static_cast<unsigned char>(cmd)) != 0;
        // Taken once per segment, so all pairs of a relative C, S or Q count from the segment's
        // start, not from the pair before.
        const Vec2f cur = path.Current();
        auto pt = [&]() {
            // Separate declarators run in order, so x is read before y; two number() calls as
            // function arguments would have no fixed order.
            const float x = number(), y = number();
            return rel ? Vec2f{cur.x + x, cur.y + y} : Vec2f{x, y};
        };
        switch (std::toupper(static_cast<unsigned char>(cmd))) {
            case 'M': {
                path.MoveTo(pt());
                cmd = rel ? 'l' : 'L';  // further pairs are lines
                lastCmd = 'M';
                continue;
            }
            case 'L': path.LineTo(pt()); break;
            case 'H': {
                const float x = number();
                path.LineTo({rel ? cur.x + x : x, cur.y});
                break;
            }
            case 'V': {
                const float y = number();
                path.LineTo({cur.x, rel ? cur.y + y : y});
                break;
            }
            case 'C': {
                const Vec2f c1 = pt(), c2 = pt(), p = pt();
                path.CubicTo(c1, c2, p);
                lastCtrl = c2;
                lastCmd = 'C';
                if (!more()) cmd = 0;
                continue;
            }
            case 'S': {
                // Mirrors the previous control point about the current point: at (10, 10) with
                // lastCtrl (8, 6) it gives (12, 14). Without a cubic just before, the control sits
                // on the current point. S stores itself as 'C' so that a run of S commands keeps
                // chaining.
                const Vec2f c1 = (lastCmd == 'C') ? cur * 2.0f - lastCtrl : cur;
                const Vec2f c2 = pt(), p = pt();
                path.CubicTo(c1, c2, p);
                lastCtrl = c2;
                lastCmd = 'C';
                if (!more()) cmd = 0;
                continue;
            }
            case 'Q': {
                const Vec2f c = pt(), p = pt();
                path.QuadTo(c, p);
                lastCtrl = c;
                lastCmd = 'Q';
                if (!more()) cmd = 0;
                continue;
            }
            case 'T': {
                const Vec2f c = (lastCmd == 'Q') ? cur * 2.0f - lastCtrl : cur;
                const Vec2f p = pt();
                path.QuadTo(c, p);
                lastCtrl = c;
                lastCmd = 'Q';
                if (!more()) cmd = 0;
                continue;
            }
            case 'Z':
                path.Close();
                cmd = 0;
                lastCmd = 'Z';
                continue;
            default:
                f.Fail(fmt::format("path command '{}' is not supported (M L H V C S Q T Z)", cmd));
        }
        lastCmd = 'L';
        if (!more()) cmd = 0;
    }
    // A lone M already makes a subpath, so this catches blank text and data holding only Z.
    if (path.Empty()) f.Fail("path data is empty");
    return path;
}

}  // namespace engine::shapedesc
