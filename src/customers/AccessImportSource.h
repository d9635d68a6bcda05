#pragma once
// Access files (Jet 3, Jet 4 and later) as an import source, through mdbtools' libmdb:
// forward-only table scans, with every value decoded here. Dates are taken from Jet's
// day number, not from libmdb's text (which cannot show years before 1900 or 9999);
// Jet 3 text is read in the code page the file's header names (GBK when it names none),
// and text values are read whole, also past a NUL character.

#include "ImportSource.h"

class AccessImportSource : public ImportSource
{
public:
    explicit AccessImportSource(const QString &path);
    ~AccessImportSource() override;

    bool isOpen() const { return m_handle != nullptr; }

    QStringList tables() const override { return m_tables; }
    std::optional<QStringList> columns(const QString &table) override;
    std::unique_ptr<ImportCursor> rows(const QString &table) override;
    QString lastError() const override { return m_error; }

    AccessImportSource(const AccessImportSource &) = delete;
    AccessImportSource &operator=(const AccessImportSource &) = delete;

private:
    // libmdb's MdbHandle; kept opaque so that its C header stays out of ours. Cursors
    // read through it and must not outlive the source.
    void *m_handle = nullptr;
    QStringList m_tables;
    QString m_error;
};
