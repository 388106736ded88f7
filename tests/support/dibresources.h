// A test's own "DIB" resources, registered while alive; without a reader
// set the default (the embedded resources) answers.
#pragma once
#include "scene/apppalette.h"

#include <QByteArray>
#include <functional>
#include <string>

struct CTestDibResources : IDibResources {
    std::function<QByteArray(UINT id)> read;

    CTestDibResources() { RegisterDibResources(this); }
    ~CTestDibResources() override { RegisterDibResources(nullptr); }
    CTestDibResources(const CTestDibResources&) = delete;
    CTestDibResources& operator=(const CTestDibResources&) = delete;

    std::string ReadDib(UINT id) override
    {
        if (!read)
            return IDibResources::ReadDib(id);
        const QByteArray data = read(id);
        return std::string(data.constData(), size_t(data.size()));
    }
};
