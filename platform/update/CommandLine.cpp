/*
 * Turns the updater's arguments into an UpdateOptions and a fault text, where an empty text means
 * the options are sound. ParseCommandLine walks the list once, then checks the combination, so the
 * caller can rely on a file and exactly one camera selection unless help was asked for.
 * SplitArguments makes such a list out of a single line of text, for callers that have no argument
 * vector. Nothing here touches files or cameras.
 */
#include "CommandLine.h"

#include <charconv>

namespace CorvUpdate::detail {

std::string UsageText(const std::string& program) {
    return "Usage: " + program +
           " -f <file> (-R <serial> | -i <index> | --all) [--dry-run] [--allow-downgrade]\n"
           "Updates the firmware of cameras with a signed firmware image.\n"
           "  -f, --file <file>     the firmware image; its signature is <file>.sig\n"
           "  -R, --serial <serial> the camera with this serial number\n"
           "  -i, --index <index>   the camera at this position of the camera list (from 0)\n"
           "      --all             every camera whose model the image is made for\n"
           "      --dry-run         check the image and the cameras, write nothing\n"
           "      --allow-downgrade accept an image older than the camera's firmware\n"
           "  -h, --help            this text\n"
           "Images are trusted when signed with the release key, or with the public key in the\n"
           "file that the environment variable CORVUPDATE_TRUSTED_KEY names (64 hex digits).";
}

// Stops at the first fault, so options may then be partly filled and should not be used. Flags may
// be repeated without harm, but an option that takes a value is refused the second time.
std::string ParseCommandLine(const std::vector<std::string>& args, UpdateOptions& options) {
    // The operating system would see a name only up to a NUL: refuse it rather than act on
    // another file. Option values included, so before any option takes its value.
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i].find('\0') != std::string::npos)
            return "argument " + std::to_string(i + 1) + " holds a NUL character";
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Advances the loop's own i, so the value is not parsed again as an option. arg stays
        // bound to the option's element, which keeps the fault text right. The next argument is
        // taken whatever it looks like: "-f -R" names a file called "-R".
        auto value = [&](std::string& out) -> std::string {
            if (i + 1 >= args.size()) return "option " + arg + " needs a value";
            out = args[++i];
            return {};
        };
        std::string fault;
        if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "-f" || arg == "--file") {
            // An empty name is refused below, so a non-empty file is enough to show that the
            // option was seen before.
            if (!options.file.empty()) return "option " + arg + " is given twice";
            fault = value(options.file);
            if (fault.empty() && options.file.empty()) return "option " + arg + " needs a file name";
        } else if (arg == "-R" || arg == "--serial") {
            if (options.serial) return "option " + arg + " is given twice";
            std::string serial;
            fault = value(serial);
            if (fault.empty() && serial.empty()) return "option " + arg + " needs a serial number";
            options.serial = serial;
        } else if (arg == "-i" || arg == "--index") {
            if (options.index) return "option " + arg + " is given twice";
            std::string text;
            fault = value(text);
            unsigned int index = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
            // from_chars accepts no sign or leading blank for an unsigned type and reports
            // overflow as an error. It stops at the first non-digit, so "12x" yields 12 with end
            // at the 'x', which the last test catches. A missing value skips this message and
            // keeps its own fault.
            if (fault.empty() && (text.empty() || error != std::errc() || end != text.data() + text.size()))
                return "option " + arg + " needs a camera index (0, 1, ...), not '" + text + "'";
            options.index = index;
        } else if (arg == "--all") {
            options.all = true;
        } else if (arg == "--dry-run") {
            options.dryRun = true;
        } else if (arg == "--allow-downgrade") {
            options.allowDowngrade = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return "unknown option '" + arg + "' (see -h)";
        } else {
            return "unexpected argument '" + arg + "' (see -h)";
        }
        if (!fault.empty()) return fault;
    }
    // Help waives the checks for a file and a selection, but a malformed argument anywhere in the
    // list has already been reported.
    if (options.help) return {};
    if (options.file.empty()) return "no firmware image given: name it with -f <file> (see -h)";
    const int selections = (options.serial ? 1 : 0) + (options.index ? 1 : 0) + (options.all ? 1 : 0);
    if (selections != 1) return "name the cameras with exactly one of -R <serial>, -i <index> or --all (see -h)";
    return {};
}

// A quote switches blank handling and is dropped, wherever it stands: -f "my image.bin" gives {-f,
// my image.bin}, and a"b c"d gives ab cd. There is no escape character, and an unclosed quote runs
// to the end of the line.
std::vector<std::string> SplitArguments(const std::string& line) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false, quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            // Set by the quote itself, so that "" yields an empty argument instead of vanishing.
            inArgument = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            if (inArgument) args.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is cleared before the next
            // argument is collected.
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) args.push_back(std::move(current));
    return args;
}

}  // namespace CorvUpdate::detail
