/*
 * Couples a retained CoreFoundation string with a std::string, so that the exception can be copied
 * while it is thrown and each copy still releases the key once.
 */
#pragma once
// Failures the user is told about: a localisation key for the alert and a second message as its detail.
#include <string>

#include "compat/CoreFoundation.h"
#include "platform/TMWUtils.h"

class PatinaException : public TMWException {
 public:
  PatinaException(const char* key, std::string second = {})
      : TMWException("PatinaException", key), localizeKey(CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8)),
        secondMessage(std::move(second)) {}
  // Shares the same string object; the retain below pays for the release in the copy's own
  // destructor.
  PatinaException(const PatinaException& o)
      : TMWException(o), localizeKey(o.localizeKey), secondMessage(o.secondMessage) {
    CFRetain(localizeKey);
  }
  // Assigning would leave the reference counts of two keys to settle.
  PatinaException& operator=(const PatinaException&) = delete;
  ~PatinaException() override { CFRelease(localizeKey); }
  CFStringRef GetLocalizeKey() const { return localizeKey; }
  const std::string& GetSecondMessage() const { return secondMessage; }

 private:
  CFStringRef localizeKey;
  std::string secondMessage;
};

class PatinaSetBufferSizeException : public PatinaException {
 public:
  using PatinaException::PatinaException;
};
