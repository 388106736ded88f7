// A test's own "DIB" resources, registered while alive; without a reader
// set the default (the embedded resources) answers.
#pragma once
#include "scene/apppalette.h"

#include <functional>

struct CTestDibResources : CDibResources {
    std::function<QByteArray(UINT id)> read;

    CTestDibResources() { RegisterDibResources(this); }
    ~CTestDibResources() override { RegisterDibResources(nullptr); }
    CTestDibResources(const CTestDibResources&) = delete;
    CTestDibResources& operator=(const CTestDibResources&) = delete;

    QByteArray ReadDib(UINT id) override { return read ? read(id) : CDibResources::ReadDib(id); }
};
