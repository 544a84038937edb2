// The video writer of libCorvVideo and its three option records.
%{
#include "Corvane/Video/CorvVideo.h"
%}

%include "Corvane/Video/VideoOptions.h"
%include "Corvane/Video/CorvVideo.h"
