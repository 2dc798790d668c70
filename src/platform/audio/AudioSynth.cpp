// The clip synthesizer.
//
// Sections:
//   1. Building blocks: noise, filters, envelopes, pitch names
//   2. Descriptor reading helpers
//   3. Instruments and notes
//   4. Drum hits
//   5. "melody": tracks, chords, bass, drums, tiling
//   6. Effects: tone, slide, chime, pop, swish, whoosh, bubble, splash, sparkle, drum, hum, shower, scrub
//   7. Finishing (volume, fades, limiter) and the public entry points
//
// Everything is computed in double precision from a seeded generator, so a
// descriptor always renders to the same samples.
#include "platform/audio/AudioSynth.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <stdexcept>

#include "platform/Debug.h"
#include "platform/audio/AudioCodec.h"

namespace engine {
namespace {

using Json = nlohmann::json;
constexpr double kRate = kMixerRate;
constexpr double kPi = std::numbers::pi;
constexpr double kMaxLength = 600.0;  // seconds; longer music belongs in a file

// Thrown by the parsing and rendering code for a descriptor it cannot accept. ClipOrError catches
// it and turns it into one log line and a null clip.
struct SynthError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------
// 1. Building blocks
// ---------------------------------------------------------------------------

/// splitmix64: tiny, fast, and the same sequence on every platform.
class Rng {
public:
    // The seed becomes the state as it is, and 0 works too, because Next() adds a constant before
    // mixing.
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    // One generator is handed through a whole render, so adding, dropping or moving a draw changes
    // the random values that later sounds get from the same seed.
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them into [0, 1). The
    // result never reaches 1, which users that turn it into an index count on.
    double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    double Bipolar() { return Uniform() * 2.0 - 1.0; }
    double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }

private:
    std::uint64_t m_state;
};

/// Topology-preserving state-variable filter: stays stable while its cutoff sweeps every sample.
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    // Computes coefficients only and leaves the filter's memory alone, so it may be called before
    // each sample to sweep the cutoff without a click.
    void Set(double cutoff, double q) {
        // The tangent below grows without bound as the cutoff nears half the sample rate, so the
        // cutoff stops at 0.45 of it.
        cutoff = std::clamp(cutoff, 10.0, 0.45 * kRate);
        const double g = std::tan(kPi * cutoff / kRate);
        // Damping is the inverse of q: a higher q rings longer. The floor of 0.05 prevents a
        // division by zero.
        m_k = 1.0 / std::max(q, 0.05);
        m_a1 = 1.0 / (1.0 + g * (g + m_k));
        m_a2 = g * m_a1;
        m_a3 = g * m_a2;
    }
    // Advances the filter by one sample and gives three responses at once. They add back up to the
    // input as low + m_k * band + high. Call it once per frame, even with silence as input, or a
    // ringing filter stops in time.
    Out Process(double v0) {
        const double v3 = v0 - m_ic2;
        const double v1 = m_a1 * m_ic1 + m_a2 * v3;
        const double v2 = m_ic2 + m_a2 * m_ic1 + m_a3 * v3;
        m_ic1 = 2.0 * v1 - m_ic1;
        m_ic2 = 2.0 * v2 - m_ic2;
        return {v2, v1, v0 - m_k * v1 - v2};
    }

private:
    double m_k = 1, m_a1 = 0, m_a2 = 0, m_a3 = 0, m_ic1 = 0, m_ic2 = 0;
};

// Clamping makes it usable as a one-shot ramp: callers pass elapsed time over ramp length and get
// 1 from then on. The slope is 0 at both ends, so a ramp joins a constant level without a corner.
double Smoothstep(double u) {
    u = std::clamp(u, 0.0, 1.0);
    return u * u * (3.0 - 2.0 * u);
}

/// Triangle wave that starts at 0 and rises, so a note begins without a step.
double Tri(double phase) { return 4.0 * std::fabs(std::fmod(phase + 0.75, 1.0) - 0.5) - 1.0; }

// Twelve semitones double the frequency around A4: 69 gives 440 Hz and 81 gives 880 Hz. Fractions
// are allowed, which Tone relies on for frequencies between notes.
double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Rounds to the nearest frame, so a very short positive time can come out as 0 frames.
std::int64_t Frames(double seconds) { return std::llround(seconds * kRate); }

/// Note name ("C4" = 60, "F#3", "Bb5", "C-1" = 0) to MIDI number; nullopt when it is not one.
std::optional<int> ParseNoteName(std::string_view s) {
    if (s.empty()) return std::nullopt;
    static constexpr int kClass[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    if (letter < 'A' || letter > 'G') return std::nullopt;
    // Accidentals may push this below 0 or above 11, which the final sum carries into the next
    // octave: "Cb4" is 60 - 1 = 59, the same as "B3".
    int pc = kClass[letter - 'A'];
    std::size_t i = 1;
    for (; i < s.size() && (s[i] == '#' || s[i] == 'b'); ++i) pc += s[i] == '#' ? 1 : -1;
    if (i == s.size()) return std::nullopt;
    bool negative = false;
    if (s[i] == '-') {
        negative = true;
        ++i;
    }
    // One or two octave digits are accepted; the range check at the end rejects octaves that are
    // too high.
    if (i == s.size() || s.size() - i > 2) return std::nullopt;
    int octave = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        octave = octave * 10 + (s[i] - '0');
    }
    if (negative) octave = -octave;
    // "F#3" gives 12 * (3 + 1) + 6 = 54.
    const int midi = 12 * (octave + 1) + pc;
    if (midi < 0 || midi > 127) return std::nullopt;
    return midi;
}

/// Interleaving happens last; until then left and right are kept apart.
struct Stereo {
    // Both sides have the same length at all times; size() reads the left one for both.
    std::vector<double> l, r;
    explicit Stereo(std::size_t n = 0) : l(n, 0.0), r(n, 0.0) {}
    std::size_t size() const { return l.size(); }
    // Only lengthens, filling with silence, so sound mixed in earlier stays.
    void Grow(std::size_t n) {
        if (n > l.size()) {
            l.resize(n, 0.0);
            r.resize(n, 0.0);
        }
    }
};

/// Equal-power pan that leaves a centred sound at full level on both sides.
std::pair<double, double> PanGains(double pan) {
    // Maps pan -1..1 to an angle of 0..90 degrees. At the centre both gains are cos 45° * sqrt 2 =
    // 1; hard left gives about 1.414 and 0, so a panned sound is louder on its side than a centred
    // one.
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
    return {std::cos(angle) * std::numbers::sqrt2, std::sin(angle) * std::numbers::sqrt2};
}

// Adds to what is there and lengthens the target when the sound runs past its end. RenderMelody
// depends on this growth to keep release tails beyond the cycle.
void AddMono(Stereo& out, std::int64_t at, const std::vector<double>& mono, double gain, double pan) {
    if (at < 0) return;
    out.Grow(static_cast<std::size_t>(at) + mono.size());
    const auto [gl, gr] = PanGains(pan);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        out.l[static_cast<std::size_t>(at) + i] += mono[i] * gain * gl;
        out.r[static_cast<std::size_t>(at) + i] += mono[i] * gain * gr;
    }
}

void NormalizePeak(std::vector<double>& v, double peak = 1.0) {
    double m = 0.0;
    for (double x : v) m = std::max(m, std::fabs(x));
    // A buffer that is practically silent is left alone, since scaling it would divide by zero or
    // blow up rounding noise.
    if (m > 1e-12)
        for (double& x : v) x *= peak / m;
}

// ---------------------------------------------------------------------------
// 2. Descriptor reading helpers
// ---------------------------------------------------------------------------

double Num(const Json& obj, const char* key, double fallback, double lo, double hi) {
    // The fallback is returned without a range check, so a default worked out by the caller may
    // lie outside lo..hi. A key that is present but null is an error, not a request for the
    // default.
    if (!obj.is_object() || !obj.contains(key)) return fallback;
    const Json& v = obj[key];
    if (!v.is_number()) throw SynthError(fmt::format("'{}' must be a number", key));
    const double x = v.get<double>();
    // The negated form also rejects NaN.
    if (!(x >= lo && x <= hi)) throw SynthError(fmt::format("'{}' must be between {} and {}", key, lo, hi));
    return x;
}

bool Flag(const Json& obj, const char* key, bool fallback) {
    if (!obj.is_object() || !obj.contains(key)) return fallback;
    if (!obj[key].is_boolean()) throw SynthError(fmt::format("'{}' must be true or false", key));
    return obj[key].get<bool>();
}

std::string Text(const Json& obj, const char* key, std::string fallback) {
    if (!obj.is_object() || !obj.contains(key)) return fallback;
    if (!obj[key].is_string()) throw SynthError(fmt::format("'{}' must be a string", key));
    return obj[key].get<std::string>();
}

bool IsRestName(std::string_view s) { return s == "r" || s == "rest" || s == "-" || s == "."; }

/// A pitch: a note name or a MIDI number; nullopt for a rest (null, "r", "rest", "-").
std::optional<double> ParsePitch(const Json& v) {
    if (v.is_null()) return std::nullopt;
    // Fractional numbers pass: 60.5 is a quarter tone above C4.
    if (v.is_number()) {
        const double m = v.get<double>();
        if (!(m >= 0 && m <= 127)) throw SynthError(fmt::format("MIDI note {} is out of range", m));
        return m;
    }
    if (v.is_string()) {
        const auto s = v.get<std::string>();
        if (IsRestName(s)) return std::nullopt;
        if (auto m = ParseNoteName(s)) return *m;
        throw SynthError(fmt::format("bad pitch '{}'", s));
    }
    throw SynthError("a pitch must be a note name or a MIDI number");
}

/// A frequency field: a number of Hz or a note name.
double Frequency(const Json& obj, const char* key, double fallbackHz) {
    if (!obj.is_object() || !obj.contains(key)) return fallbackHz;
    const Json& v = obj[key];
    if (v.is_string()) {
        if (auto m = ParseNoteName(v.get<std::string>())) return MidiToHz(*m);
        throw SynthError(fmt::format("bad pitch '{}' in '{}'", v.get<std::string>(), key));
    }
    return Num(obj, key, fallbackHz, 20.0, 20000.0);
}

// ---------------------------------------------------------------------------
// 3. Instruments and notes
// ---------------------------------------------------------------------------

enum class Wave { Sine, Triangle, Square, Pluck, Bell, Marimba };

// Attack, decay and release are in seconds and sustain is a level from 0 to 1. The pluck is
// rendered by its own branch and ignores the vibrato fields.
struct Instrument {
    Wave wave = Wave::Sine;
    double attack = 0.01, decay = 0.12, sustain = 0.75, release = 0.12;
    double ring = 1.0;  ///< natural decay (pluck, bell, marimba), seconds to fade by 60 dB
    double vibrato = 0.0;  ///< depth in semitones
    double vibratoRate = 5.5;
    double brightness = 0.5;  ///< pluck excitation brightness 0..1
};

// Pluck, bell and marimba hold sustain at 1 so that the envelope stays flat while the key is down;
// their fading comes from `ring`.
Instrument DefaultInstrument(Wave w) {
    Instrument in;
    in.wave = w;
    switch (w) {
        case Wave::Sine: break;
        case Wave::Triangle: in.attack = 0.008, in.decay = 0.1, in.sustain = 0.7, in.release = 0.1; break;
        case Wave::Square: in.attack = 0.005, in.decay = 0.1, in.sustain = 0.6, in.release = 0.08; break;
        case Wave::Pluck: in.attack = 0.002, in.decay = 0.05, in.sustain = 1.0, in.release = 0.08, in.ring = 1.2; break;
        case Wave::Bell: in.attack = 0.002, in.decay = 0.05, in.sustain = 1.0, in.release = 0.3, in.ring = 1.6; break;
        case Wave::Marimba: in.attack = 0.002, in.decay = 0.05, in.sustain = 1.0, in.release = 0.08, in.ring = 0.6; break;
    }
    return in;
}

Wave ParseWave(const std::string& name) {
    static const std::map<std::string, Wave> kWaves = {
        {"sine", Wave::Sine}, {"triangle", Wave::Triangle}, {"square", Wave::Square},
        {"pluck", Wave::Pluck}, {"bell", Wave::Bell}, {"marimba", Wave::Marimba}};
    const auto it = kWaves.find(name);
    if (it == kWaves.end()) throw SynthError(fmt::format("unknown instrument '{}'", name));
    return it->second;
}

Instrument ParseInstrument(const Json& v, Wave fallback) {
    if (v.is_null()) return DefaultInstrument(fallback);
    if (v.is_string()) return DefaultInstrument(ParseWave(v.get<std::string>()));
    if (!v.is_object()) throw SynthError("an instrument must be a name or an object");
    // The type is settled first because it picks the defaults that the fields below replace one by
    // one. Without a type, the wave comes from the caller.
    Instrument in = DefaultInstrument(v.contains("type") ? ParseWave(Text(v, "type", "")) : fallback);
    in.attack = Num(v, "attack", in.attack, 0.0, 10.0);
    in.decay = Num(v, "decay", in.decay, 0.0, 10.0);
    in.sustain = Num(v, "sustain", in.sustain, 0.0, 1.0);
    in.release = Num(v, "release", in.release, 0.0, 4.0);
    in.ring = Num(v, "ring", in.ring, 0.05, 20.0);
    in.vibrato = Num(v, "vibrato", in.vibrato, 0.0, 2.0);
    in.vibratoRate = Num(v, "vibratoRate", in.vibratoRate, 0.1, 20.0);
    in.brightness = Num(v, "brightness", in.brightness, 0.0, 1.0);
    return in;
}

// Click-free limits: no envelope segment is shorter than these.
constexpr double kMinAttack = 0.002;
// Besides avoiding clicks, a value above 0 keeps the division by the release time in Envelope
// valid.
constexpr double kMinRelease = 0.005;

/// ADSR level `t` seconds into a note whose key is held for `gate` seconds.
double Envelope(const Instrument& in, double t, double gate) {
    const double a = std::max(in.attack, kMinAttack);
    const double r = std::max(in.release, kMinRelease);
    // Level while the key is down: a smooth rise to 1, then a quadratic fall to the sustain level.
    // With a decay of 0 the middle branch is skipped, and with it the division by zero.
    auto held = [&](double x) {
        if (x < a) return Smoothstep(x / a);
        x -= a;
        if (x < in.decay) {
            const double u = 1.0 - x / in.decay;
            return in.sustain + (1.0 - in.sustain) * u * u;
        }
        return in.sustain;
    };
    if (t < gate) return held(t);
    const double u = (t - gate) / r;
    if (u >= 1.0) return 0.0;
    const double fall = 1.0 - u;
    // The release starts from the level reached when the key went up. With an attack of 0.01 s and
    // a gate of 0.005 s that level is 0.5, so the note falls from 0.5 and does not jump to full
    // level first.
    return held(gate) * fall * fall;
}

/// One note of `gate` seconds (plus release) as a mono buffer at full level.
std::vector<double> RenderNote(const Instrument& in, double midi, double gate, Rng& rng) {
    const double freq = MidiToHz(midi);
    const double release = std::max(in.release, kMinRelease);
    // The release is part of the buffer, so callers that need an exact length must cut or pad it.
    // At least one frame is returned.
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(1, Frames(gate + release)));
    std::vector<double> out(n, 0.0);
    // A drop of 60 dB is a factor of 1000, so exp(-decayRate * ring) is 0.001.
    const double decayRate = std::log(1000.0) / in.ring;  // natural decay, per second, to -60 dB at `ring`

    if (in.wave == Wave::Pluck) {
        // Karplus-Strong: a burst of filtered noise circulating through a damped delay one period long.
        const double period = kRate / freq - 0.5;  // the two-tap average adds half a sample of delay
        // The loss per trip through the delay. A4 with a ring of 1.2 s makes 440 * 1.2 = 528
        // trips, and 0.001^(1/528) = 0.987 per trip reaches -60 dB after them.
        const double damp = std::pow(0.001, 1.0 / (in.ring * freq));
        // The seed covers the period plus the extra tap, so the first position read in the loop
        // below is not before frame 0. For A4 at 48 kHz the period is 108.59 and the seed 110
        // frames; frame 110 then reads around 1.41 and 0.41.
        const auto seedLen = static_cast<std::size_t>(std::ceil(period + 1.0));
        double lp = 0.0;
        // One-pole low-pass on the noise burst: brightness 0 gives 0.15, a dull pluck, and 1 gives
        // 0.95, nearly raw noise.
        const double coeff = 0.15 + 0.8 * in.brightness;
        for (std::size_t i = 0; i < std::min(seedLen, n); ++i) {
            lp += coeff * (rng.Bipolar() - lp);
            out[i] = lp;
        }
        // The period is rarely a whole number of frames, so values between two frames are
        // interpolated. Rounding the period instead would put high notes audibly out of tune.
        auto at = [&](double pos) {
            const auto i = static_cast<std::size_t>(pos);
            const double f = pos - static_cast<double>(i);
            return out[i] + (out[i + 1] - out[i]) * f;
        };
        for (std::size_t i = seedLen; i < n; ++i) {
            const double p = static_cast<double>(i) - period;
            // Averaging two neighbouring taps damps high harmonics more on each trip, so the
            // string grows duller as it rings.
            out[i] = damp * 0.5 * (at(p) + at(p - 1.0));
        }
        // The random burst has a different peak for each note, so the level is evened out first.
        // The envelope comes after, so that the release still ends at 0.
        NormalizePeak(out, 0.9);
        for (std::size_t i = 0; i < n; ++i) out[i] *= Envelope(in, static_cast<double>(i) / kRate, gate);
        return out;
    }

    // Position in the wave's cycle, from 0 up to 1.
    double phase = 0.0;
    // The square is rounded off by a gentle low-pass: a toy keyboard, not a buzzer.
    const double squareSmoothing = 1.0 - std::exp(-2.0 * kPi * std::min(7000.0, 10.0 * freq) / kRate);
    double squareState = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double f = freq;
        if (in.vibrato > 0.0) {
            // Vibrato fades in over the first 0.3 s, as a singer's would.
            const double depth = in.vibrato * Smoothstep(t / 0.3);
            // The depth is in semitones, hence the division by 12: a depth of 0.5 swings the
            // frequency by a factor of up to 2^(0.5/12) = 1.029 either way.
            f *= std::pow(2.0, depth * std::sin(2.0 * kPi * in.vibratoRate * t) / 12.0);
        }
        // The share of a cycle covered by one frame. It is also the width of the edge correction
        // for the square wave.
        const double dt = f / kRate;
        double v = 0.0;
        switch (in.wave) {
            case Wave::Sine: v = std::sin(2.0 * kPi * phase); break;
            case Wave::Triangle: v = Tri(phase); break;
            case Wave::Square: {
                // PolyBLEP softens the edges so high notes do not alias into a harsh buzz.
                auto blep = [dt](double x) {
                    if (x < dt) {
                        x /= dt;
                        return x + x - x * x - 1.0;
                    }
                    if (x > 1.0 - dt) {
                        x = (x - 1.0) / dt;
                        return x * x + x + x + 1.0;
                    }
                    return 0.0;
                };
                // The wave rises at phase 0 and falls at phase 0.5. Shifting the phase by half a
                // cycle lets the same correction serve the falling edge, with the opposite sign.
                v = (phase < 0.5 ? 1.0 : -1.0) + blep(phase) - blep(std::fmod(phase + 0.5, 1.0));
                squareState += squareSmoothing * (v * 0.45 - squareState);
                v = squareState;
                break;
            }
            case Wave::Bell: {
                // Inharmonic partials of a small bell; the high ones die away first.
                static constexpr double kRatio[] = {1.0, 2.0, 2.76, 4.07, 5.43};
                static constexpr double kAmp[] = {1.0, 0.45, 0.35, 0.18, 0.1};
                for (int k = 0; k < 5; ++k) {
                    // Stopping here is right only because the ratios are in rising order.
                    if (freq * kRatio[k] > 10000.0) break;  // higher partials only sound shrill
                    v += kAmp[k] * std::sin(2.0 * kPi * phase * kRatio[k]) *
                         std::exp(-decayRate * t * (0.6 + 0.4 * kRatio[k]));
                }
                // The five amplitudes add up to 2.08, so half of that keeps the bell near full
                // level.
                v *= 0.5;
                break;
            }
            case Wave::Marimba: {
                v = std::sin(2.0 * kPi * phase) * std::exp(-decayRate * t);
                // The overtone is left out when it would come too near half the sample rate and
                // alias. It dies four times as fast as the fundamental, which leaves the knock at
                // the start.
                if (freq * 3.93 < 0.45 * kRate)
                    v += 0.3 * std::sin(2.0 * kPi * phase * 3.93) * std::exp(-decayRate * 4.0 * t);
                v *= 0.8;
                break;
            }
            // Plucks have returned above; the case only completes the switch.
            case Wave::Pluck: break;
        }
        out[i] = v * Envelope(in, t, gate);
        // Adding up the current step, and not computing phase from time, lets the vibrato change
        // the frequency without a jump in the wave.
        phase += dt;
        phase -= std::floor(phase);
    }
    return out;
}

// ---------------------------------------------------------------------------
// 4. Drum hits
// ---------------------------------------------------------------------------

enum class Drum { Kick, Snare, Hat, OpenHat, Tom, Clap, Shaker };

Drum ParseDrum(const std::string& name) {
    static const std::map<std::string, Drum> kDrums = {
        {"kick", Drum::Kick}, {"snare", Drum::Snare},   {"hat", Drum::Hat},       {"openhat", Drum::OpenHat},
        {"tom", Drum::Tom},   {"clap", Drum::Clap},     {"shaker", Drum::Shaker}};
    const auto it = kDrums.find(name);
    if (it == kDrums.end()) throw SynthError(fmt::format("unknown drum '{}'", name));
    return it->second;
}

// Renders one hit at a fixed length per drum. One noise value is drawn per frame whether or not
// the drum uses it, so a hit takes as many draws as it has frames.
std::vector<double> RenderDrum(Drum drum, Rng& rng) {
    const double len = drum == Drum::Hat ? 0.08 : drum == Drum::OpenHat ? 0.35 : drum == Drum::Kick ? 0.4 : 0.3;
    const auto n = static_cast<std::size_t>(Frames(len));
    std::vector<double> out(n, 0.0);
    Svf filter;
    double phase = 0.0;
    // The cutoffs stay fixed during a hit, so the filter is set once before the loop.
    switch (drum) {
        case Drum::Kick: filter.Set(3000, 0.7); break;
        case Drum::Snare: filter.Set(1800, 0.9); break;
        case Drum::Hat:
        case Drum::OpenHat: filter.Set(7500, 0.8); break;
        case Drum::Tom: filter.Set(800, 1.0); break;
        case Drum::Clap: filter.Set(1300, 1.4); break;
        case Drum::Shaker: filter.Set(6000, 0.9); break;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double noise = rng.Bipolar();
        const double edge = Smoothstep(t / 0.001) * Smoothstep((len - t) / 0.01);  // no clicks at either end
        double v = 0.0;
        switch (drum) {
            case Drum::Kick: {
                // The pitch drops fast from 160 Hz towards 50 Hz: after 35 ms it is 50 + 110 *
                // 0.37, about 90 Hz. The low-passed noise below adds a click that is gone within
                // some milliseconds.
                const double f = 50.0 + 110.0 * std::exp(-t / 0.035);
                phase += f / kRate;
                v = std::sin(2.0 * kPi * phase) * std::exp(-t / 0.14) +
                    0.15 * filter.Process(noise).low * std::exp(-t / 0.004);
                break;
            }
            case Drum::Snare: {
                phase += 190.0 / kRate;
                // A short 190 Hz body for the drum skin, with band-passed noise that lasts
                // slightly longer for the wires.
                v = 0.45 * std::sin(2.0 * kPi * phase) * std::exp(-t / 0.05) +
                    0.8 * filter.Process(noise).band * 2.5 * std::exp(-t / 0.07);
                break;
            }
            case Drum::Hat: v = filter.Process(noise).high * std::exp(-t / 0.015) * 0.6; break;
            case Drum::OpenHat: v = filter.Process(noise).high * std::exp(-t / 0.09) * 0.5; break;
            case Drum::Tom: {
                // Falls from 140 Hz to 95 Hz, a smaller and slower drop than the kick's.
                const double f = 95.0 + 45.0 * std::exp(-t / 0.06);
                phase += f / kRate;
                v = std::sin(2.0 * kPi * phase) * std::exp(-t / 0.12);
                break;
            }
            case Drum::Clap: {
                // Three quick slaps then a short room tail.
                double env = 0.0;
                // The slaps start at 0, 11 and 22 ms. Taking the larger envelope, not the sum,
                // keeps an overlap from getting louder than a single slap.
                for (int k = 0; k < 3; ++k) {
                    const double s = t - 0.011 * k;
                    if (s >= 0) env = std::max(env, std::exp(-s / 0.004));
                }
                if (t > 0.022) env = std::max(env, 0.6 * std::exp(-(t - 0.022) / 0.06));
                v = filter.Process(noise).band * 3.0 * env;
                break;
            }
            case Drum::Shaker: {
                // Swells for 30 ms and then dies away, unlike the struck drums, which are loudest
                // almost at once.
                const double env = Smoothstep(t / 0.03) * std::exp(-std::max(0.0, t - 0.03) / 0.04);
                v = filter.Process(noise).high * 0.5 * env;
                break;
            }
        }
        out[i] = v * edge;
    }
    return out;
}

// ---------------------------------------------------------------------------
// 5. "melody"
// ---------------------------------------------------------------------------

struct Note {
    // Set by Append; until then it is 0.
    double start = 0;  ///< beats
    double beats = 1;
    std::vector<double> pitches;  ///< MIDI numbers; empty for a rest
    double velocity = 1;
};

// Notes follow one another with no gaps or overlaps in beats, and totalBeats is both the track's
// length and the start of the next note. Silence has to be stored as a note without pitches.
struct Track {
    Instrument instrument;
    double volume = 0.5;
    double pan = 0;
    double legato = 0.9;  ///< fraction of a note's beats that its key is held
    double strum = 0;  ///< seconds between the tones of a chord
    std::vector<Note> notes;
    double totalBeats = 0;
};

// Accepts one pitch or an array of them for a chord. Rests inside an array are dropped, and an
// empty result makes the note a rest.
std::vector<double> ParsePitches(const Json& v) {
    std::vector<double> out;
    if (v.is_array()) {
        for (const Json& p : v)
            if (auto m = ParsePitch(p)) out.push_back(*m);
    } else if (auto m = ParsePitch(v)) {
        out.push_back(*m);
    }
    return out;
}

// Zero is refused, so a note moves its track forward and the loops that step through a chord by
// such a value come to an end.
double Beats(const Json& v) {
    if (!v.is_number() || !(v.get<double>() > 0.0 && v.get<double>() <= 64.0))
        throw SynthError("note beats must be a number above 0 and at most 64");
    return v.get<double>();
}

Note ParseNote(const Json& v, double defaultBeats) {
    Note note;
    note.beats = defaultBeats;
    if (v.is_string()) {
        const auto s = v.get<std::string>();
        const auto colon = s.find(':');
        // Without a colon substr takes the whole text. The pitch must then be a name: the string
        // "60" is refused, while the number 60 is accepted.
        note.pitches = ParsePitches(Json(s.substr(0, colon)));
        if (colon != std::string::npos) {
            char* end = nullptr;
            const std::string b = s.substr(colon + 1);
            const double beats = std::strtod(b.c_str(), &end);
            // The number must fill the rest of the text, so "C4:" and "C4:1x" are both errors.
            // "C4:0.5" is half a beat of C4 and "r:2" a rest of two beats.
            if (b.empty() || *end != '\0') throw SynthError(fmt::format("bad note '{}'", s));
            note.beats = Beats(Json(beats));
        }
    } else if (v.is_number() || v.is_null()) {
        note.pitches = ParsePitches(v);
    } else if (v.is_array()) {
        // The outer array is the note itself, so a chord needs an inner one: [["C4", "E4"], 2]. A
        // plain ["C4", "E4"] would take "E4" as the beats and be refused.
        if (v.empty() || v.size() > 3) throw SynthError("a note array is [pitch, beats] or [pitch, beats, velocity]");
        note.pitches = ParsePitches(v[0]);
        if (v.size() > 1) note.beats = Beats(v[1]);
        if (v.size() > 2) {
            if (!v[2].is_number() || !(v[2].get<double>() >= 0 && v[2].get<double>() <= 1))
                throw SynthError("note velocity must be between 0 and 1");
            note.velocity = v[2].get<double>();
        }
    } else if (v.is_object()) {
        // An object without a pitch is a rest.
        note.pitches = ParsePitches(v.contains("pitch") ? v["pitch"] : Json());
        if (v.contains("beats")) note.beats = Beats(v["beats"]);
        note.velocity = Num(v, "velocity", 1.0, 0.0, 1.0);
    } else {
        throw SynthError("a note must be a string, a number, an array or an object");
    }
    return note;
}

// The legato already in the track acts as the default, so a caller with another default, as
// ChordTrack has, must set it before this call.
void ReadTrackCommon(const Json& t, Track& track, Wave wave, double volume) {
    track.instrument = ParseInstrument(t.contains("instrument") ? t["instrument"] : Json(), wave);
    track.volume = Num(t, "volume", volume, 0.0, 1.0);
    track.pan = Num(t, "pan", 0.0, -1.0, 1.0);
    track.legato = Num(t, "legato", track.legato, 0.05, 1.0);
}

// Places the note at the end of the track; the order of calls is the order in time.
void Append(Track& track, Note note) {
    note.start = track.totalBeats;
    track.totalBeats += note.beats;
    track.notes.push_back(std::move(note));
}

Track ParseNoteTrack(const Json& t, Wave wave, double volume) {
    if (!t.is_object()) throw SynthError("a track must be an object");
    Track track;
    ReadTrackCommon(t, track, wave, volume);
    // Both shifts add up in semitones: an octave of -1 with a transpose of 2 moves C4 from 60 to
    // 50.
    const double transpose = Num(t, "transpose", 0.0, -48.0, 48.0) + 12.0 * Num(t, "octave", 0.0, -4.0, 4.0);
    const double defaultBeats = t.contains("beats") ? Beats(t["beats"]) : 1.0;
    if (!t.contains("notes") || !t["notes"].is_array()) throw SynthError("a track needs a 'notes' array");
    for (const Json& n : t["notes"]) {
        Note note = ParseNote(n, defaultBeats);
        // A shifted note that leaves the MIDI range is held at its edge and not reported as an
        // error.
        for (double& p : note.pitches) p = std::clamp(p + transpose, 0.0, 127.0);
        Append(track, std::move(note));
    }
    return track;
}

// Root and bass are pitch classes from 0 to 11 without an octave; ChordTrack and BassTrack each
// add their own.
struct Chord {
    std::optional<int> root;  ///< pitch class; none for a rest
    std::vector<int> intervals;
    std::optional<int> bass;  ///< pitch class after a slash ("C/E")
    double beats = 4;
};

// Splits a symbol into root, quality and bass. "F#m7/C#" gives root 6, the intervals 0, 3, 7, 10
// of "m7" and bass 1. The beats are left for the caller to set.
Chord ParseChordSymbol(const std::string& s) {
    Chord chord;
    if (IsRestName(s)) return chord;
    static const std::map<std::string, std::vector<int>> kQualities = {
        {"", {0, 4, 7}},         {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},   {"maj7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}},   {"dim", {0, 3, 6}},      {"aug", {0, 4, 8}},     {"sus2", {0, 2, 7}},
        {"sus4", {0, 5, 7}},     {"6", {0, 4, 7, 9}},     {"m6", {0, 3, 7, 9}},   {"add9", {0, 4, 7, 14}},
        {"9", {0, 4, 7, 10, 14}}};
    // Reads a letter and its accidentals and reports through `used` how many characters that took,
    // so the caller knows where the quality begins. The added "4" only makes a full note name for
    // the lookup.
    auto pitchClass = [&](std::string_view name, std::size_t& used) -> int {
        const auto m = name.empty() ? std::nullopt : ParseNoteName(std::string(1, name[0]) + "4");
        if (!m) throw SynthError(fmt::format("bad chord '{}'", s));
        int pc = *m % 12;
        used = 1;
        while (used < name.size() && (name[used] == '#' || name[used] == 'b')) pc += name[used++] == '#' ? 1 : -1;
        // Accidentals can leave 0..11, and % keeps the sign of a negative number, hence the second
        // step: "Cb" is -1 and becomes 11.
        return (pc % 12 + 12) % 12;
    };
    std::string_view rest = s;
    std::string_view slash;
    // The bass is cut off first, as the quality has to match a table entry exactly.
    if (const auto p = rest.find('/'); p != std::string_view::npos) {
        slash = rest.substr(p + 1);
        rest = rest.substr(0, p);
    }
    std::size_t used = 0;
    chord.root = pitchClass(rest, used);
    const auto q = kQualities.find(std::string(rest.substr(used)));
    if (q == kQualities.end()) throw SynthError(fmt::format("bad chord '{}'", s));
    chord.intervals = q->second;
    if (!slash.empty()) {
        std::size_t bassUsed = 0;
        chord.bass = pitchClass(slash, bassUsed);
        // Only a note may follow the slash, so "C/Em" is refused.
        if (bassUsed != slash.size()) throw SynthError(fmt::format("bad chord '{}'", s));
    }
    return chord;
}

std::vector<Chord> ParseChords(const Json& c) {
    // Applies to chords that give no length of their own.
    const double defaultBeats = c.contains("beats") ? Beats(c["beats"]) : 4.0;
    if (!c.contains("chords") || !c["chords"].is_array()) throw SynthError("'chords' needs a 'chords' array");
    std::vector<Chord> out;
    for (const Json& e : c["chords"]) {
        Chord chord;
        if (e.is_string()) {
            chord = ParseChordSymbol(e.get<std::string>());
            chord.beats = defaultBeats;
        } else if (e.is_array() && e.size() == 2 && e[0].is_string()) {
            chord = ParseChordSymbol(e[0].get<std::string>());
            chord.beats = Beats(e[1]);
        } else if (e.is_object() && e.contains("chord") && e["chord"].is_string()) {
            chord = ParseChordSymbol(e["chord"].get<std::string>());
            chord.beats = e.contains("beats") ? Beats(e["beats"]) : defaultBeats;
        } else {
            throw SynthError("a chord is \"C\", [\"C\", beats] or {\"chord\": \"C\", \"beats\": n}");
        }
        out.push_back(std::move(chord));
    }
    return out;
}

Track ChordTrack(const Json& c, const std::vector<Chord>& chords) {
    Track track;
    // Must be set before ReadTrackCommon, which takes it as the default.
    track.legato = 0.95;
    ReadTrackCommon(c, track, Wave::Triangle, 0.22);
    const int octave = static_cast<int>(Num(c, "octave", 4, 1, 7));
    const std::string style = Text(c, "style", "block");
    const double step = c.contains("step") ? Beats(c["step"]) : 0.5;
    for (const Chord& chord : chords) {
        std::vector<double> tones;
        if (chord.root)
            for (int iv : chord.intervals) tones.push_back(12.0 * (octave + 1) + *chord.root + iv);
        // Octave 4 puts a C chord at 60, 64 and 67. A rest has no tones and is appended here
        // whatever the style, which also keeps tones.front() below valid.
        if (tones.empty() || style == "block" || style == "strum") {
            // The delay belongs to the track; RenderTrack applies it between the tones of a chord.
            if (style == "strum") track.strum = 0.012;
            Note n;
            n.beats = chord.beats;
            n.pitches = tones;
            Append(track, n);
        } else if (style == "pulse") {
            // One stroke per beat with the last one shortened: 2.5 beats give 1, 1 and 0.5. The
            // small margin stops rounding from adding a stroke of almost no length.
            for (double b = 0; b < chord.beats - 1e-9; b += 1.0) {
                Note n;
                n.beats = std::min(1.0, chord.beats - b);
                n.pitches = tones;
                n.velocity = b == 0 ? 1.0 : 0.75;
                Append(track, n);
            }
        } else if (style == "arpeggio") {
            // Up through the chord and the root an octave higher, then again.
            tones.push_back(tones.front() + 12.0);
            // Starts again with each chord. A triad has four tones here, so 4 beats in steps of
            // 0.5 run through it twice.
            std::size_t i = 0;
            for (double b = 0; b < chord.beats - 1e-9; b += step, ++i) {
                Note n;
                n.beats = std::min(step, chord.beats - b);
                n.pitches = {tones[i % tones.size()]};
                Append(track, n);
            }
        } else {
            throw SynthError(fmt::format("unknown chord style '{}'", style));
        }
    }
    return track;
}

Track BassTrack(const Json& b, const std::vector<Chord>* chords) {
    if (!b.is_object()) throw SynthError("'bass' must be an object");
    // With its own notes the bass is an ordinary track and does not look at the chords.
    if (b.contains("notes")) return ParseNoteTrack(b, Wave::Pluck, 0.35);
    if (!chords) throw SynthError("'bass' without 'notes' follows 'chords', and there are none");
    Track track;
    ReadTrackCommon(b, track, Wave::Pluck, 0.35);
    const int octave = static_cast<int>(Num(b, "octave", 3, 1, 6));
    const std::string pattern = Text(b, "pattern", "root");
    for (const Chord& chord : *chords) {
        if (!chord.root) {
            // The rest is as long as the chord, so the bass stays in step with the chords after
            // it.
            Note rest;
            rest.beats = chord.beats;
            Append(track, rest);
            continue;
        }
        // The note after a slash wins over the root: "C/E" at octave 3 gives 48 + 4 = 52 and not
        // 48.
        const double root = 12.0 * (octave + 1) + chord.bass.value_or(*chord.root);
        const double fifth = root + 7.0;
        if (pattern == "root") {
            Note n;
            n.beats = chord.beats;
            n.pitches = {root};
            Append(track, n);
        } else if (pattern == "root-fifth" || pattern == "pulse" || pattern == "octave") {
            // "octave" alternates in half beats, "root-fifth" in whole beats, and "pulse" repeats
            // the root on each beat.
            const double step = pattern == "octave" ? 0.5 : 1.0;
            std::size_t i = 0;
            for (double t = 0; t < chord.beats - 1e-9; t += step, ++i) {
                Note n;
                n.beats = std::min(step, chord.beats - t);
                double p = root;
                if (pattern == "root-fifth" && i % 2 == 1) p = fifth;
                if (pattern == "octave" && i % 2 == 1) p = root + 12.0;
                n.pitches = {p};
                Append(track, n);
            }
        } else {
            throw SynthError(fmt::format("unknown bass pattern '{}'", pattern));
        }
    }
    return track;
}

// Turns beats into frames and adds the notes to `out`, which grows when a release runs past its
// end.
void RenderTrack(Stereo& out, const Track& track, double beatSeconds, Rng& rng) {
    for (const Note& note : track.notes) {
        if (note.pitches.empty() || note.velocity <= 0.0) continue;
        // At 120 beats per minute a note of one beat with a legato of 0.9 is held for 0.45 s. The
        // release follows and may reach into the next note.
        const double gate = note.beats * beatSeconds * track.legato;
        // Taken from the beat position and not by adding up rounded lengths, so long tracks do not
        // drift against each other.
        const std::int64_t at = Frames(note.start * beatSeconds);
        // Chord tones share the level so a triad is no louder than one note.
        const double share = 1.0 / std::sqrt(static_cast<double>(note.pitches.size()));
        for (std::size_t i = 0; i < note.pitches.size(); ++i) {
            const auto mono = RenderNote(track.instrument, note.pitches[i], gate, rng);
            AddMono(out, at + Frames(track.strum * static_cast<double>(i)), mono,
                    track.volume * note.velocity * share, track.pan);
        }
    }
}

// Runs twice per melody. The measuring pass checks the patterns and returns the longest one in
// beats, without drawing random numbers or touching `out`; the second pass fills the cycle that
// length helped to set.
double RenderDrums(Stereo& out, const Json& d, double beatSeconds, double cycleBeats, Rng& rng, bool measureOnly) {
    if (!d.is_object()) throw SynthError("'drums' must be an object");
    const double stepsPerBeat = Num(d, "stepsPerBeat", 2, 1, 16);
    const double volume = Num(d, "volume", 0.35, 0.0, 1.0);
    double longest = 0;
    for (const auto& [key, value] : d.items()) {
        // Other keys are taken as drum names, so a new setting for this object must be skipped
        // here as well.
        if (key == "stepsPerBeat" || key == "volume") continue;
        const Drum drum = ParseDrum(key);
        if (!value.is_string() || value.get<std::string>().empty())
            throw SynthError(fmt::format("drum pattern '{}' must be a non-empty string", key));
        const std::string pattern = value.get<std::string>();
        // "x.x." at 2 steps per beat lasts 2 beats.
        longest = std::max(longest, static_cast<double>(pattern.size()) / stepsPerBeat);
        if (measureOnly) continue;
        // Rendered once per drum and reused, so the hits of one pattern differ in level only.
        const auto hit = RenderDrum(drum, rng);
        const double panSpread = drum == Drum::Hat || drum == Drum::Shaker ? 0.25 : 0.0;
        const auto totalSteps = static_cast<std::int64_t>(std::llround(cycleBeats * stepsPerBeat));
        // Walks the whole cycle and starts the pattern again when it runs out, so a short pattern
        // fills a long tune.
        for (std::int64_t s = 0; s < totalSteps; ++s) {
            const char c = pattern[static_cast<std::size_t>(s) % pattern.size()];
            // These characters are silent steps; others strike the drum, and a capital X strikes
            // it harder.
            if (c == '.' || c == '-' || c == ' ' || c == '_') continue;
            const double accent = c == 'X' ? 1.0 : 0.65;
            AddMono(out, Frames(static_cast<double>(s) / stepsPerBeat * beatSeconds), hit, volume * accent,
                    panSpread);
        }
    }
    return longest;
}

Stereo RenderMelody(const Json& d, std::int64_t frames, Rng& rng) {
    const double tempo = Num(d, "tempo", 120, 20, 400);
    const double beatSeconds = 60.0 / tempo;
    // The tracks are rendered in the order added here. As they share one generator, a new order
    // changes the noise that plucked notes receive.
    std::vector<Track> tracks;
    if (d.contains("melody")) tracks.push_back(ParseNoteTrack(d["melody"], Wave::Triangle, 0.5));
    if (d.contains("tracks")) {
        if (!d["tracks"].is_array()) throw SynthError("'tracks' must be an array");
        for (const Json& t : d["tracks"]) tracks.push_back(ParseNoteTrack(t, Wave::Sine, 0.4));
    }
    std::optional<std::vector<Chord>> chords;
    if (d.contains("chords")) {
        if (!d["chords"].is_object()) throw SynthError("'chords' must be an object");
        chords = ParseChords(d["chords"]);
        tracks.push_back(ChordTrack(d["chords"], *chords));
    }
    if (d.contains("bass")) tracks.push_back(BassTrack(d["bass"], chords ? &*chords : nullptr));

    double cycleBeats = 0;
    // The longest part sets the cycle. A shorter note track is silent for the rest of it, unlike a
    // drum pattern, which repeats.
    for (const Track& t : tracks) cycleBeats = std::max(cycleBeats, t.totalBeats);
    Stereo scratch;
    if (d.contains("drums")) cycleBeats = std::max(cycleBeats, RenderDrums(scratch, d["drums"], beatSeconds, 0, rng, true));
    if (cycleBeats <= 0) throw SynthError("a melody needs 'melody', 'tracks', 'chords', 'bass' or 'drums'");

    // One pass of the tune, with the release tails that ring past its end.
    const std::int64_t cycleFrames = std::max<std::int64_t>(1, Frames(cycleBeats * beatSeconds));
    Stereo cycle(static_cast<std::size_t>(cycleFrames));
    for (const Track& t : tracks) RenderTrack(cycle, t, beatSeconds, rng);
    if (d.contains("drums")) RenderDrums(cycle, d["drums"], beatSeconds, cycleBeats, rng, false);

    // A score written with every part at full level would overdrive the limiter; scale the whole pass
    // down instead, which keeps every note undistorted and the balance between parts as written.
    double peak = 0.0;
    for (std::size_t i = 0; i < cycle.size(); ++i) peak = std::max({peak, std::fabs(cycle.l[i]), std::fabs(cycle.r[i])});
    if (peak > 1.0)
        for (std::size_t i = 0; i < cycle.size(); ++i) {
            cycle.l[i] /= peak;
            cycle.r[i] /= peak;
        }

    const bool repeat = Flag(d, "repeat", true);
    const bool seamless = Flag(d, "seamless", false);
    Stereo out(static_cast<std::size_t>(frames));
    // Passes start one cycle apart but are copied with their tails, so the end of one rings over
    // the beginning of the next.
    for (std::int64_t offset = 0; offset < frames; offset += cycleFrames) {
        for (std::size_t i = 0; i < cycle.size(); ++i) {
            std::int64_t at = offset + static_cast<std::int64_t>(i);
            if (at >= frames) {
                if (!seamless) break;
                // The wrap takes whatever lies beyond the end, so a seamless clip should be a
                // whole number of cycles long for tails alone to wrap. Eight beats at 120 per
                // minute make a cycle of 4 s.
                at %= frames;  // tails that ring past the end carry on at the start of the next loop
            }
            out.l[static_cast<std::size_t>(at)] += cycle.l[i];
            out.r[static_cast<std::size_t>(at)] += cycle.r[i];
        }
        // Without repeat the tune plays once and the rest of the clip stays silent.
        if (!repeat) break;
    }
    return out;
}

// ---------------------------------------------------------------------------
// 6. Effects
// ---------------------------------------------------------------------------

using Mono = std::vector<double>;

// Progress through the buffer, exactly 0 on the first frame and 1 on the last. A buffer of one
// frame gives 0 and avoids dividing by zero.
double U(std::size_t i, std::size_t n) { return n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0; }

Mono Tone(const Json& d, std::size_t n, Rng& rng) {
    double midi = 69;
    // RenderNote wants a MIDI number, so Hz become a fractional one: 880 Hz is 69 + 12 = 81.
    // "frequency" wins when "pitch" is given too.
    if (d.contains("frequency")) midi = 69 + 12 * std::log2(Frequency(d, "frequency", 440) / 440.0);
    else if (d.contains("pitch")) {
        auto p = ParsePitch(d["pitch"]);
        if (!p) throw SynthError("'pitch' must not be a rest");
        midi = *p;
    }
    const Instrument in = ParseInstrument(d.contains("instrument") ? d["instrument"] : Json(), Wave::Sine);
    const double length = static_cast<double>(n) / kRate;
    // In a clip longer than the release, the key is let go early enough for the fade to finish
    // with the clip.
    Mono m = RenderNote(in, midi, std::max(0.0, length - std::max(in.release, kMinRelease)), rng);
    m.resize(n, 0.0);
    return m;
}

Mono Slide(const Json& d, std::size_t n, Rng&) {
    const double from = Frequency(d, "from", MidiToHz(72)), to = Frequency(d, "to", MidiToHz(84));
    const Instrument in = ParseInstrument(d.contains("instrument") ? d["instrument"] : Json(), Wave::Sine);
    const double length = static_cast<double>(n) / kRate;
    const double gate = std::max(0.0, length - std::max(in.release, kMinRelease));
    Mono m(n);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double u = U(i, n);
        // Glides by ratio and not by difference, so it sounds even: from 400 to 1600 Hz the
        // midpoint is 800. Frequency allows nothing below 20 Hz, so the division is valid.
        const double f = from * std::pow(to / from, Smoothstep(u));
        // Instruments other than square and triangle slide as a sine; only their envelope settings
        // count.
        double v = in.wave == Wave::Square ? (phase < 0.5 ? 0.45 : -0.45)
                   : in.wave == Wave::Triangle ? Tri(phase)
                                               : std::sin(2.0 * kPi * phase);
        m[i] = v * Envelope(in, static_cast<double>(i) / kRate, gate);
        phase += f / kRate;
        phase -= std::floor(phase);
    }
    return m;
}

Mono Chime(const Json& d, std::size_t n, Rng& rng) {
    std::vector<double> notes = {84, 88, 91, 96};  // C6 E6 G6 C7
    if (d.contains("notes")) {
        if (!d["notes"].is_array() || d["notes"].empty()) throw SynthError("'notes' must be a non-empty array");
        // The given notes replace the default chord. Rests are dropped and leave no gap, because
        // the start times count only the notes that remain.
        notes.clear();
        for (const Json& p : d["notes"])
            if (auto m = ParsePitch(p)) notes.push_back(*m);
    }
    const double spacing = Num(d, "spacing", 0.07, 0.0, 2.0);
    const Instrument in = ParseInstrument(d.contains("instrument") ? d["instrument"] : Json(), Wave::Bell);
    const double length = static_cast<double>(n) / kRate;
    Mono m(n, 0.0);
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const double start = spacing * static_cast<double>(k);
        if (start >= length) break;
        // Notes are held until the clip ends, so they ring over each other; the loop below cuts
        // off the release.
        const auto tone = RenderNote(in, notes[k], std::max(0.0, length - start), rng);
        const auto at = static_cast<std::size_t>(Frames(start));
        for (std::size_t i = 0; i < tone.size() && at + i < n; ++i) m[at + i] += tone[i] * (1.0 - 0.08 * k);
    }
    NormalizePeak(m);
    return m;
}

Mono Pop(const Json& d, std::size_t n, Rng&) {
    const double from = Frequency(d, "from", 900), to = Frequency(d, "to", 260);
    const double length = static_cast<double>(n) / kRate;
    Mono m(n);
    double phase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The time constants are shares of the length, so a longer pop keeps its shape. By the end
        // the pitch has covered about 98 % of the way to its target.
        const double f = to + (from - to) * std::exp(-t / (0.25 * length));
        const double env = Smoothstep(t / 0.0015) * std::exp(-t / (0.22 * length));
        // The overtone brings the sum to at most 1.2, which the division takes back to 1.
        m[i] = (std::sin(2.0 * kPi * phase) + 0.2 * std::sin(4.0 * kPi * phase)) * env / 1.2;
        phase += f / kRate;
        phase -= std::floor(phase);
    }
    return m;
}

/// Noise through a band-pass whose centre glides from `from` to `to`, shaped by `shape(u)`.
Mono SweptNoise(std::size_t n, double from, double to, double q, Rng& rng, const std::function<double(double)>& shape) {
    Mono m(n);
    // Two equal filters in a row cut the noise outside the band more steeply than one.
    Svf a, b;
    for (std::size_t i = 0; i < n; ++i) {
        const double u = U(i, n);
        const double f = from * std::pow(to / from, u);
        a.Set(f, q);
        b.Set(f, q);
        m[i] = b.Process(a.Process(rng.Bipolar()).band).band * shape(u);
    }
    // How much noise gets through depends on q and on the sweep, so the level is evened out last.
    NormalizePeak(m);
    return m;
}

Mono Swish(const Json& d, std::size_t n, Rng& rng) {
    const double from = Frequency(d, "from", 500), to = Frequency(d, "to", 5000);
    const double q = Num(d, "q", 1.5, 0.1, 20);
    // The loudness is a hump that starts and ends at 0 and is highest in the middle.
    return SweptNoise(n, from, to, q, rng, [](double u) { return std::pow(std::sin(kPi * u), 1.5); });
}

Mono Whoosh(const Json& d, std::size_t n, Rng& rng) {
    const double from = Frequency(d, "from", 180), to = Frequency(d, "to", 900);
    const double q = Num(d, "q", 0.7, 0.1, 20);
    // The limits keep both divisions in the shape away from zero.
    const double peak = Num(d, "peak", 0.55, 0.05, 0.95);
    return SweptNoise(n, from, to, q, rng, [peak](double u) {
        return u < peak ? std::pow(u / peak, 2.0) : std::pow((1.0 - u) / (1.0 - peak), 1.5);
    });
}

/// A single rising bubble blip of `dur` seconds at `freq`.
void AddBubble(Mono& m, std::int64_t at, double dur, double freq, double amp) {
    const auto len = static_cast<std::size_t>(Frames(dur));
    double phase = 0.0;
    // `at` must not be negative; a bubble that runs past the end of the buffer is cut off.
    for (std::size_t i = 0; i < len && at + static_cast<std::int64_t>(i) < static_cast<std::int64_t>(m.size()); ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(len);
        // The pitch climbs slowly and then faster, up to 2.4 times the start, as x goes to 1.
        const double f = freq * (1.0 + 1.4 * x * x);
        // Squared below, it is 0 at both ends, so bubbles can start anywhere without a click.
        const double s = std::sin(kPi * x);
        m[static_cast<std::size_t>(at) + i] += amp * std::sin(2.0 * kPi * phase) * s * s;
        phase += f / kRate;
        phase -= std::floor(phase);
    }
}

Mono Bubble(const Json& d, std::size_t n, Rng& rng) {
    const double length = static_cast<double>(n) / kRate;
    // About eight bubbles per second by default, and at least one: a clip of 0.5 s gets 4. The
    // limit of 500 applies to a given count, not to the default.
    const int count = static_cast<int>(Num(d, "count", std::max(1.0, std::round(length * 8)), 1, 500));
    const double pitch = Frequency(d, "pitch", 500);
    const double spread = Num(d, "spread", 0.6, 0.0, 3.0);
    Mono m(n, 0.0);
    for (int k = 0; k < count; ++k) {
        const double dur = std::min(length, rng.Range(0.04, 0.09));
        const double start = count == 1 ? 0.0 : rng.Range(0.0, std::max(0.0, length - dur));
        // The spread is in octaves and only goes upwards: with 0.6 and 500 Hz the bubbles start
        // between 500 and about 758 Hz.
        AddBubble(m, Frames(start), dur, pitch * std::pow(2.0, rng.Range(0.0, spread)), rng.Range(0.6, 1.0));
    }
    NormalizePeak(m);
    return m;
}

Mono Splash(const Json& d, std::size_t n, Rng& rng) {
    const double length = static_cast<double>(n) / kRate;
    const double from = Frequency(d, "from", 7000), to = Frequency(d, "to", 600);
    Mono m(n);
    Svf lp;
    for (std::size_t i = 0; i < n; ++i) {
        const double u = U(i, n);
        const double t = static_cast<double>(i) / kRate;
        // The low-pass closes as the splash dies, so the bright hiss goes first and a dull wash
        // remains.
        lp.Set(from * std::pow(to / from, u), 0.8);
        const double env = Smoothstep(t / 0.005) * (1.0 - u) * (1.0 - u) * std::exp(-3.0 * u);
        m[i] = lp.Process(rng.Bipolar()).low * env;
    }
    // Brings the wash to full level before the drops are added, so their 0.15 to 0.35 is measured
    // against it. The second pass evens out the sum.
    NormalizePeak(m);
    const int drops = static_cast<int>(Num(d, "drops", std::round(length * 12), 0, 500));
    for (int k = 0; k < drops; ++k) {
        const double dur = std::min(length, rng.Range(0.02, 0.05));
        // Drops begin after the first fifth, once the impact is over. The inner maximum keeps the
        // range from turning round when a drop is nearly as long as the clip.
        const double start = rng.Range(0.2 * length, std::max(0.2 * length, length - dur));
        AddBubble(m, Frames(start), dur, rng.Range(900, 2000), rng.Range(0.15, 0.35));
    }
    NormalizePeak(m);
    return m;
}

Mono Sparkle(const Json& d, std::size_t n, Rng& rng) {
    const double length = static_cast<double>(n) / kRate;
    const int count = static_cast<int>(Num(d, "count", std::max(3.0, std::round(length * 10)), 1, 500));
    const double low = Num(d, "low", 84, 24, 120), high = Num(d, "high", 103, 24, 127);
    if (high < low) throw SynthError("'high' must not be below 'low'");
    static constexpr int kPentatonic[] = {0, 2, 4, 7, 9};
    std::vector<double> scale;
    // Collects the pentatonic notes within the limits, which sound well together in any order. The
    // defaults give nine: 84, 86, 88, 91, 93, 96, 98, 100 and 103.
    for (int m = static_cast<int>(std::ceil(low)); m <= static_cast<int>(high); ++m)
        if (std::find(std::begin(kPentatonic), std::end(kPentatonic), m % 12) != std::end(kPentatonic))
            scale.push_back(m);
    // A narrow range can miss the scale, as 89 to 90 does; `low` is then used as it is, so the
    // pick below has something to choose from.
    if (scale.empty()) scale.push_back(low);
    Instrument bell = DefaultInstrument(Wave::Bell);
    // Shorter than the usual bell, so that many pings do not blur together.
    bell.ring = 0.4;
    bell.release = 0.05;
    Mono m(n, 0.0);
    for (int k = 0; k < count; ++k) {
        // Leaves 0.12 s for a ping where the clip is long enough; a ping lasts 0.13 s, and what is
        // left over is cut.
        const double start = rng.Range(0.0, std::max(0.0, length - 0.12));
        const double pitch = scale[static_cast<std::size_t>(rng.Uniform() * static_cast<double>(scale.size())) % scale.size()];
        const auto ping = RenderNote(bell, pitch, 0.08, rng);
        const auto at = static_cast<std::size_t>(Frames(start));
        const double amp = rng.Range(0.4, 1.0);
        for (std::size_t i = 0; i < ping.size() && at + i < n; ++i) m[at + i] += ping[i] * amp;
    }
    NormalizePeak(m);
    return m;
}

Mono DrumEffect(const Json& d, std::size_t n, Rng& rng) {
    Mono hit = RenderDrum(ParseDrum(Text(d, "type", "kick")), rng);
    // The hit has its own fixed length, so it is cut or followed by silence to fit the clip.
    hit.resize(n, 0.0);
    NormalizePeak(hit);
    return hit;
}

Mono Hum(const Json& d, std::size_t n, Rng& rng) {
    const double length = static_cast<double>(n) / kRate;
    const double pitch = Frequency(d, "pitch", 150);
    const double air = Num(d, "air", 0.6, 0.0, 1.0);
    const double wobble = Num(d, "wobble", 0.01, 0.0, 0.2);
    // Each ramp gets at most half the clip, so the two do not overlap.
    const double spinUp = std::min(Num(d, "spinUp", 0.15, 0.0, 10.0), length / 2);
    const double spinDown = std::min(Num(d, "spinDown", 0.15, 0.0, 10.0), length / 2);
    Mono m(n);
    Svf motorTone, airBand, airLow;
    motorTone.Set(1800, 0.6);
    airBand.Set(1700, 0.6);
    airLow.Set(5000, 0.7);
    // One running phase per harmonic, so the changing speed bends all of them without jumps.
    std::vector<double> phases(12, 0.0);
    double bladePhase = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The motor speeds up from 40 % when switched on and slows down when switched off.
        double speed = 1.0;
        if (spinUp > 0 && t < spinUp) speed = 0.4 + 0.6 * Smoothstep(t / spinUp);
        // The smaller speed wins, so the slowing down is not undone by the value found above.
        if (spinDown > 0 && t > length - spinDown) speed = std::min(speed, 0.4 + 0.6 * Smoothstep((length - t) / spinDown));
        const double f = pitch * speed * (1.0 + wobble * std::sin(2.0 * kPi * 3.1 * t));
        double motor = 0.0;
        for (std::size_t k = 0; k < phases.size(); ++k) {
            const double h = static_cast<double>(k + 1);
            // Higher harmonics would alias, and as they rise in order none after this one fits
            // either.
            if (f * h > 0.45 * kRate) break;
            motor += std::sin(2.0 * kPi * phases[k]) / std::pow(h, 1.2);
            phases[k] += f * h / kRate;
            phases[k] -= std::floor(phases[k]);
        }
        // The blades pass twice per motor turn and vary the level between 0.8 and 1.
        bladePhase += 2.0 * f / kRate;
        const double blade = 0.9 + 0.1 * std::sin(2.0 * kPi * bladePhase);
        const double noise = airLow.Process(airBand.Process(rng.Bipolar()).band * 3.0 + rng.Bipolar() * 0.3).low;
        // Maps the speed range 0.4..1 to 0..1. The sum below still leaves 15 % at the slowest
        // point; the fades in Render close the ends.
        const double level = (speed - 0.4) / 0.6;
        m[i] = ((1.0 - air) * motorTone.Process(motor).low + air * noise) * blade * (0.15 + 0.85 * level);
    }
    NormalizePeak(m);
    return m;
}

Mono Shower(const Json& d, std::size_t n, Rng& rng) {
    const double bright = Frequency(d, "brightness", 5000);
    const double low = Frequency(d, "low", 600);
    const double dropsPerSecond = Num(d, "drops", 40, 0, 1000);
    Mono m(n);
    // The high-pass and the low-pass together leave the band from "low" to "brightness"; the third
    // filter makes the sound of single drops.
    Svf hp, lp, drop;
    hp.Set(low, 0.7);
    lp.Set(bright, 0.7);
    drop.Set(4500, 6.0);
    double swell = 1.0, swellTarget = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        // The spray's level wanders a little, as a real jet does.
        if (i % 2400 == 0) swellTarget = rng.Range(0.8, 1.2);
        // Moves a small part of the way towards the target on each frame, so a new target does not
        // cause a step in level.
        swell += (swellTarget - swell) * 0.0005;
        const double spray = lp.Process(hp.Process(rng.Bipolar()).high).low;
        // Each frame has a chance of dropsPerSecond / kRate, which averages out to the wanted
        // number at irregular times.
        const double impulse = rng.Uniform() < dropsPerSecond / kRate ? rng.Range(0.5, 1.5) : 0.0;
        // A drop is a single-frame impulse that the narrow filter stretches into a short ping. The
        // filter therefore also runs on the frames in between.
        m[i] = spray * swell + 0.3 * drop.Process(impulse).band;
    }
    NormalizePeak(m);
    return m;
}

Mono Scrub(const Json& d, std::size_t n, Rng& rng) {
    const double rate = Num(d, "rate", 5, 0.5, 30);
    const double centre = Frequency(d, "brightness", 3500);
    const double q = Num(d, "q", 1.0, 0.1, 20);
    Mono m(n);
    Svf band, crackle;
    crackle.Set(6000, 2.0);
    double strokeAmp = 1.0;
    // Starts at -1 so that the first frame counts as a new stroke and draws its level.
    std::int64_t stroke = -1;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double pos = t * rate;
        const auto s = static_cast<std::int64_t>(pos);
        if (s != stroke) {
            stroke = s;
            strokeAmp = rng.Range(0.7, 1.0);
        }
        // Strokes go back and forth; the return stroke sounds a little lower.
        band.Set(centre * (stroke % 2 == 0 ? 1.1 : 0.9), q);
        const double x = pos - static_cast<double>(s);
        // The level is 0 between two strokes, so the change of filter and stroke level there is
        // not heard.
        const double env = std::pow(std::sin(kPi * x), 1.5) * strokeAmp;
        // About one frame in fifty gets a random impulse, which the crackle filter turns into
        // scratching.
        const double bristles = rng.Uniform() < 0.02 ? rng.Bipolar() * 1.5 : 0.0;
        m[i] = (band.Process(rng.Bipolar()).band + 0.15 * crackle.Process(bristles).band) * env;
    }
    NormalizePeak(m);
    return m;
}

using EffectFn = Mono (*)(const Json&, std::size_t, Rng&);

// Maps a descriptor's "kind" to its renderer; a new effect is made available by adding it here.
// "melody" is absent because it yields stereo and Render handles it separately.
const std::map<std::string, EffectFn>& Effects() {
    static const std::map<std::string, EffectFn> kEffects = {
        {"tone", &Tone},       {"slide", &Slide},     {"chime", &Chime},   {"pop", &Pop},
        {"swish", &Swish},     {"whoosh", &Whoosh},   {"bubble", &Bubble}, {"splash", &Splash},
        {"sparkle", &Sparkle}, {"drum", &DrumEffect}, {"hum", &Hum},       {"shower", &Shower},
        {"scrub", &Scrub}};
    return kEffects;
}

// ---------------------------------------------------------------------------
// 7. Finishing and entry points
// ---------------------------------------------------------------------------

/// Raised-cosine fade gain for frame `i` of `n`, with fades of `in` and `out` frames.
double FadeGain(std::int64_t i, std::int64_t n, std::int64_t in, std::int64_t out) {
    double g = 1.0;
    // The half-frame offset centres the curve on the frames: a fade of 2 frames gives 0.146 and
    // 0.854. Fades that overlap are multiplied.
    if (in > 0 && i < in) g *= 0.5 - 0.5 * std::cos(kPi * (static_cast<double>(i) + 0.5) / static_cast<double>(in));
    const std::int64_t fromEnd = n - 1 - i;
    if (out > 0 && fromEnd < out)
        g *= 0.5 - 0.5 * std::cos(kPi * (static_cast<double>(fromEnd) + 0.5) / static_cast<double>(out));
    return g;
}

// Runs a descriptor from start to end: common fields, then the melody or one effect, then volume,
// fades and limiter. The result is interleaved left and right, two floats per frame.
std::vector<float> Render(const Json& d) {
    if (!d.is_object()) throw SynthError("a descriptor must be a JSON object");
    if (!d.contains("kind")) throw SynthError("'kind' is missing");
    const std::string kind = Text(d, "kind", "");
    if (!d.contains("length")) throw SynthError("'length' is missing");
    const double length = Num(d, "length", 0, 0, kMaxLength);
    const std::int64_t frames = Frames(length);
    // Also catches lengths above 0 that round to no frame at all.
    if (frames < 1) throw SynthError("'length' must be above 0");
    const double volume = Num(d, "volume", 0.8, 0.0, 1.0);
    const double fadeIn = Num(d, "fadeIn", 0.0, 0.0, length);
    const double fadeOut = Num(d, "fadeOut", 0.0, 0.0, length);
    const double pan = Num(d, "pan", 0.0, -1.0, 1.0);
    // The upper limit is 2^32 - 1, which a double holds exactly; a fraction is cut off.
    const auto seed = static_cast<std::uint64_t>(Num(d, "seed", 1, 0, 4294967295.0));
    const bool seamless = Flag(d, "seamless", false);
    Rng rng(seed);

    Stereo mix;
    if (kind == "melody") {
        mix = RenderMelody(d, frames, rng);
    } else {
        const auto it = Effects().find(kind);
        if (it == Effects().end()) throw SynthError(fmt::format("unknown kind '{}'", kind));
        // The effect fills a mono buffer, and "pan" is applied when it is spread to both sides. In
        // a melody the tracks carry their own pan, and the top-level one has no effect.
        Mono m = it->second(d, static_cast<std::size_t>(frames), rng);
        m.resize(static_cast<std::size_t>(frames), 0.0);
        mix = Stereo(static_cast<std::size_t>(frames));
        AddMono(mix, 0, m, 1.0, pan);
    }

    // Ends always meet silence smoothly, unless the clip is meant to loop into itself.
    std::int64_t in = Frames(fadeIn), out = Frames(fadeOut);
    if (!seamless) {
        in = std::max(in, Frames(0.001));
        out = std::max(out, Frames(0.005));
    }
    in = std::min(in, frames);
    // The minimum fades can be longer than a very short clip, so both are held to its length.
    out = std::min(out, frames);
    std::vector<float> stereo(static_cast<std::size_t>(frames) * 2);
    for (std::int64_t i = 0; i < frames; ++i) {
        const double g = volume * FadeGain(i, frames, in, out);
        const auto k = static_cast<std::size_t>(i);
        // The limiter comes last, after volume and fades, so it works on the level that is really
        // stored.
        stereo[2 * k] = audio_detail::SoftLimit(static_cast<float>(mix.l[k] * g));
        stereo[2 * k + 1] = audio_detail::SoftLimit(static_cast<float>(mix.r[k] * g));
    }
    return stereo;
}

}  // namespace

namespace {

/// The clip `make` renders, or null after one error line: `what` and the reason.
template <class Make>
std::shared_ptr<const AudioClip> ClipOrError(const std::string& what, Make make) {
    // Exceptions of other types are not caught and reach the caller.
    std::string reason;
    try {
        return make();
    } catch (const SynthError& e) {
        reason = e.what();
    } catch (const Json::exception& e) {
        reason = e.what();
    } catch (const std::bad_alloc&) {
        reason = "too large";
    }
    Debug::LogError(fmt::format("[Audio] {}: {}", what, reason));
    return nullptr;
}

}  // namespace

std::shared_ptr<const AudioClip> SynthesizeClip(const nlohmann::json& descriptor, std::string name) {
    // The message is put together before the lambda runs, so the name is still whole there
    // although the lambda moves it away.
    return ClipOrError("Cannot synthesize clip " + name, [&] {
        return AudioClip::FromMixerFrames(std::move(name), Render(descriptor));
    });
}

std::shared_ptr<const AudioClip> LoadSynthDescriptor(const std::string& path) {
    return ClipOrError("Cannot load clip " + path, [&] {
        // Opening and parsing happen inside the lambda, so a missing file or bad JSON is logged
        // the same way as a bad descriptor.
        std::ifstream in(path);
        if (!in) throw SynthError("cannot open file");
        const Json d = Json::parse(in);
        return AudioClip::FromMixerFrames(ClipNameFromPath(path), Render(d));
    });
}

}  // namespace engine
