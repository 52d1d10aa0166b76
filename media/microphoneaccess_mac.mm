#include "microphoneaccess.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>

#import <AVFoundation/AVFoundation.h>
#include <memory>

namespace vt {

// Qt 6.4 has no permission API. Without this check a refused microphone is not an error on
// macOS: the input opens and delivers silence, and the promoter would record a silent take.
QCoro::Task<bool> requestMicrophoneAccess()
{
    switch ([AVCaptureDevice authorizationStatusForMediaType:AVMediaTypeAudio]) {
    case AVAuthorizationStatusAuthorized:
        co_return true;
    case AVAuthorizationStatusDenied:
    case AVAuthorizationStatusRestricted:
        co_return false;
    case AVAuthorizationStatusNotDetermined:
        break;
    }
    // The system shows its prompt (with NSMicrophoneUsageDescription) and answers on a queue of
    // its own; the future brings the answer back to this thread.
    auto answer = std::make_shared<QPromise<bool>>();
    QFuture<bool> granted = answer->future();
    answer->start();
    [AVCaptureDevice requestAccessForMediaType:AVMediaTypeAudio
                             completionHandler:^(BOOL allowed) {
                               answer->addResult(allowed == YES);
                               answer->finish();
                             }];
    co_return co_await granted;
}

} // namespace vt
