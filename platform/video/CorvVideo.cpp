/*
 * Forwards the public calls to a detail::Recorder the object owns, which holds the recording's
 * state and its encoder thread. The Open overloads differ only in the option type, which
 * SettingsOf reduces to one common settings type.
 */
#include "Corvane/Video/CorvVideo.h"

#include "RecordingSettings.h"
#include "Recorder.h"
#include "SdkFailure.h"

namespace Corvane::Video {

CorvVideo::CorvVideo() : m_recorder(std::make_unique<detail::Recorder>()) {}

// Defaulted here, where Recorder is a complete type, as unique_ptr needs for deletion; ~Recorder
// stops a recording still open.
CorvVideo::~CorvVideo() = default;

void CorvVideo::Open(const char* pFileName, AVIOption& pOption) {
    detail::WithSdkErrors("CorvVideo::Open", [&] { m_recorder->Open(pFileName, detail::SettingsOf(pOption)); });
}

void CorvVideo::Open(const char* pFileName, MJPGOption& pOption) {
    detail::WithSdkErrors("CorvVideo::Open", [&] { m_recorder->Open(pFileName, detail::SettingsOf(pOption)); });
}

void CorvVideo::Open(const char* pFileName, H264Option& pOption) {
    detail::WithSdkErrors("CorvVideo::Open", [&] { m_recorder->Open(pFileName, detail::SettingsOf(pOption)); });
}

void CorvVideo::Append(ImagePtr pImage) {
    detail::WithSdkErrors("CorvVideo::Append", [&] { m_recorder->Append(pImage); });
}

void CorvVideo::Close() {
    detail::WithSdkErrors("CorvVideo::Close", [&] { m_recorder->Close(); });
}

void CorvVideo::SetMaximumFileSize(unsigned int size) { m_recorder->SetMaximumFileSize(size); }

}  // namespace Corvane::Video
