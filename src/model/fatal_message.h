#pragma once
// The message of the latest fatal error thrown on the calling thread (what
// fatal and fatalText appended to "boogie", or the message of a failure
// ended after a parallel region), so that the catcher that ends the process
// can say why. A thread body forgets it before it starts its work.
#include <string>

namespace nivra {

// Kept by the fatal paths just before they throw FatalExit.
void noteFatalMessage(const std::string& message);
// The calling thread's latest note; empty when there is none.
std::string fatalMessageOfThisThread();
void forgetFatalMessage();

}  // namespace nivra
