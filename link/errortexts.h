// The texts the user sees for a failed serial open or TCP connect.
#pragma once

const char* RS232ErrorText(int code);
const char* TCPErrorText(int code);
