// GenICam utility functions: environment variables, URL encoding, GenICam folders, tokenising and
// file listing.
#include "Corvane/GenICam/GCUtilities.h"

#include <dlfcn.h>
#include <glob.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <string>

#include "core/Throw.h"

namespace Corvane::GenICam {

namespace {

// Guards the three settings below. Get and GetGenICamCacheFolder copy the value out while holding
// it, so a concurrent setter can't change the text halfway through a read.
std::mutex g_settingsMutex;
struct Setting {
    // Tells a value set to an empty text apart from one that was never set: an empty text still
    // wins over the environment variable.
    bool set = false;
    std::string value;
};
Setting g_cacheFolder, g_logConfig, g_clProtocolFolder;

// A variable that exists but is empty counts as present and gives an empty text; the fallback is
// used only when the variable is absent.
std::string FromEnvironment(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : fallback;
}

// Looks in three places in order: the value given to a setter, the environment variable, the
// fallback. The environment is read anew on each call, so a changed variable shows until a setter
// is called.
gcstring Get(const Setting& setting, const char* variable, const std::string& fallback) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    if (setting.set) return setting.value.c_str();
    return FromEnvironment(variable, fallback).c_str();
}

// Runs f; an error of the standard library (a file system error, no memory) becomes an SDK
// error, as every error leaving the SDK must be.
template <class F>
auto StandardErrorsAsSdkErrors(const char* what, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const Exception&) {
        // An SDK error passes through with its own code and message, such as the
        // GENICAM_ERR_ACCESS raised for a missing temporary folder.
        throw;
    } catch (const std::bad_alloc&) {
        // Must come before the std::exception handler, which would also catch std::bad_alloc and
        // report it as a run-time error.
        CORVANE_THROW(GENICAM_ERR_BAD_ALLOCATION, "Out of memory while " << what);
    } catch (const std::exception& e) {
        CORVANE_THROW(GENICAM_ERR_RUN_TIME, "Failed while " << what << ": " << e.what());
    }
}

// There is no way back to the environment: once set, a setting stays set for the life of the
// process, even with an empty value.
void Set(Setting& setting, const gcstring& value) {
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    setting.set = true;
    setting.value = value.c_str();
}

}  // namespace

bool DoesEnvironmentVariableExist(const gcstring& VariableName) { return std::getenv(VariableName.c_str()) != nullptr; }

// Throws for an absent variable, where the overload with two arguments returns false. A variable
// that is set but empty gives an empty text.
gcstring GetValueOfEnvironmentVariable(const gcstring& VariableName) {
    const char* v = std::getenv(VariableName.c_str());
    if (!v) CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT, "The environment variable '" << VariableName.c_str() << "' is not set");
    return v;
}

// Leaves VariableContent untouched when the variable is absent, so a caller can put a default in
// it beforehand.
bool GetValueOfEnvironmentVariable(const gcstring& VariableName, gcstring& VariableContent) {
    const char* v = std::getenv(VariableName.c_str());
    if (!v) return false;
    VariableContent = v;
    return true;
}

// Replaces each $(NAME) in a single pass from left to right. Inserted text isn't scanned again, so
// a value that itself holds $(OTHER) stays as it is. With A set to "x y", "$(A)/b" becomes "x
// y/b", or "x%20y/b" with ReplaceBlankBy20.
void ReplaceEnvironmentVariables(gcstring& Buffer, bool ReplaceBlankBy20) {
    return StandardErrorsAsSdkErrors("replacing environment variables", [&] {
        const std::string in = Buffer.c_str();
        std::string out;
        size_t i = 0;
        while (i < in.size()) {
            if (in.compare(i, 2, "$(") == 0) {
                const size_t end = in.find(')', i + 2);
                // Without a closing parenthesis the "$(" is ordinary text and is copied character
                // by character below.
                if (end != std::string::npos) {
                    const std::string name = in.substr(i + 2, end - i - 2);
                    // An absent variable is replaced by nothing; its $(NAME) still disappears from
                    // the result.
                    if (const char* v = std::getenv(name.c_str())) out += v;
                    i = end + 1;
                    continue;
                }
            }
            out += in[i++];
        }
        // Runs after the substitution so that blanks coming from variable values are replaced too.
        if (ReplaceBlankBy20) {
            std::string spaced;
            for (char c : out) spaced += c == ' ' ? std::string("%20") : std::string(1, c);
            out = spaced;
        }
        Buffer = out.c_str();
    });
}

// Keeps letters, digits and - _ . ~ and writes any other byte as % with two upper case hex digits:
// "a b/c" becomes "a%20b%2Fc". Slashes are encoded as well, so pass single path parts where the
// slashes must survive.
gcstring UrlEncode(const gcstring& Input) {
    return StandardErrorsAsSdkErrors("encoding a URL", [&] {
        static const char* digits = "0123456789ABCDEF";
        std::string out;
        for (const char* p = Input.c_str(); *p; ++p) {
            // As a plain char, a byte above 127 may be negative, which is invalid for isalnum and
            // would give a negative index into digits.
            const unsigned char c = static_cast<unsigned char>(*p);
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += digits[c >> 4];
                out += digits[c & 15];
            }
        }
        return gcstring(out.c_str());
    });
}

gcstring UrlDecode(const gcstring& Input) {
    return StandardErrorsAsSdkErrors("decoding a URL", [&] {
        const std::string in = Input.c_str();
        std::string out;
        for (size_t i = 0; i < in.size(); ++i) {
            // Both hex digits must exist, otherwise the % is copied as it stands: "%41" becomes
            // "A", while "%4" at the end stays "%4".
            if (in[i] == '%' && i + 2 < in.size() && std::isxdigit(static_cast<unsigned char>(in[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(in[i + 2]))) {
                out += static_cast<char>(std::strtoul(in.substr(i + 1, 2).c_str(), nullptr, 16));
                // Skips the two digits; the loop's own increment steps over the %.
                i += 2;
            } else if (in[i] == '+') {
                // A plus means a blank here. UrlEncode writes a real plus as %2B, so encoded text
                // still comes back unchanged.
                out += ' ';
            } else {
                out += in[i];
            }
        }
        return gcstring(out.c_str());
    });
}

// Takes the folder from SetGenICamCacheFolder, then from GENICAM_CACHE, then genicam_cache below
// the temporary folder, for example /tmp/genicam_cache. It returns the path without creating the
// folder.
gcstring GetGenICamCacheFolder() {
    return StandardErrorsAsSdkErrors("finding the GenICam cache folder", [] {
        {
            // The inner block lets go of the lock before the environment and the file system are
            // consulted.
            std::lock_guard<std::mutex> lock(g_settingsMutex);
            if (g_cacheFolder.set) return gcstring(g_cacheFolder.value.c_str());
        }
        if (const char* v = std::getenv("GENICAM_CACHE")) return gcstring(v);
        std::error_code error;
        // The overload with an error code doesn't throw for a missing folder, so the message can
        // name TMPDIR and say what to set.
        const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
        if (error) {
            const char* tmpdir = std::getenv("TMPDIR");
            CORVANE_THROW(GENICAM_ERR_ACCESS, "There is no temporary folder for the GenICam cache (TMPDIR is '"
                                                  << (tmpdir ? tmpdir : "") << "'): " << error.message()
                                                  << "; set TMPDIR to a folder or GENICAM_CACHE to the cache folder");
        }
        return gcstring((temp / "genicam_cache").string().c_str());
    });
}
gcstring GetGenICamLogConfig() { return Get(g_logConfig, "GENICAM_LOG_CONFIG", ""); }
gcstring GetGenICamCLProtocolFolder() { return Get(g_clProtocolFolder, "GENICAM_CLPROTOCOL", ""); }
void SetGenICamCacheFolder(const gcstring& path) { Set(g_cacheFolder, path); }
void SetGenICamLogConfig(const gcstring& path) { Set(g_logConfig, path); }
void SetGenICamCLProtocolFolder(const gcstring& path) { Set(g_clProtocolFolder, path); }

// Each character of delimiters separates on its own, and empty parts are skipped: "a;;b" split at
// ";" gives "a" and "b". Tokens are appended to what the list already holds, and the result counts
// those added by this call. With no delimiters, a text that isn't empty is one token.
size_t Tokenize(const gcstring& str, gcstring_vector& tokens, const gcstring delimiters) {
    return StandardErrorsAsSdkErrors("splitting a text", [&] {
        const std::string text = str.c_str();
        const std::string delims = delimiters.c_str();
        size_t count = 0, start = 0;
        while (start < text.size()) {
            const size_t end = text.find_first_of(delims, start);
            const size_t stop = end == std::string::npos ? text.size() : end;
            if (stop > start) {
                tokens.push_back(text.substr(start, stop - start).c_str());
                ++count;
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return count;
    });
}

// Appends the bare names of the matches, without their folder and in no particular order. It lists
// either directories or everything else, never both.
void GetFiles(const gcstring& FileTemplate, gcstring_vector& ListOfFiles, const bool DirectoriesOnly) {
    return StandardErrorsAsSdkErrors("listing files", [&] {
        glob_t matches;
        std::memset(&matches, 0, sizeof matches);
        struct Release {
            glob_t* matches;
            // Frees the matches on each way out, also when adding a name throws. The zeroed
            // structure keeps this valid when glob fails early.
            ~Release() { globfree(matches); }
        } release{&matches};
        // GLOB_MARK ends each directory with a slash, which is how the loop below tells
        // directories from files.
        const int rc = glob(FileTemplate.c_str(), GLOB_NOSORT | GLOB_MARK, nullptr, &matches);
        // A failed search adds nothing to the list and is not reported, just like a template
        // without a match.
        if (rc == 0) {
            for (size_t i = 0; i < matches.gl_pathc; ++i) {
                std::string path = matches.gl_pathv[i];
                const bool isDirectory = !path.empty() && path.back() == '/';
                if (isDirectory != DirectoriesOnly) continue;
                // With its slash left on, a directory's name after the last slash would be empty;
                // "/data/cam/" has to give "cam".
                if (isDirectory) path.pop_back();
                const size_t slash = path.find_last_of('/');
                ListOfFiles.push_back((slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
            }
        }
    });
}

gcstring GetModulePathFromFunction(void* pFunction) {
    Dl_info info;
    std::memset(&info, 0, sizeof info);
    // A null pointer asks for the module that holds this function itself.
    void* address = pFunction ? pFunction : reinterpret_cast<void*>(&GetModulePathFromFunction);
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        CORVANE_THROW(GENICAM_ERR_INVALID_ARGUMENT, "The address belongs to no loaded module");
    return info.dli_fname;
}

void ThrowBadAlloc() { CORVANE_THROW(GENICAM_ERR_BAD_ALLOCATION, "Out of memory"); }

}  // namespace Corvane::GenICam
