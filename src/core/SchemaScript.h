#pragma once
// The database schemas compiled into the program (":/schema/main.sql" ...).

#include <QString>
#include <QStringList>

namespace SchemaScript
{
// Makes the compiled-in resources (schemas, pictures) reachable; safe to call again.
void loadResources();
// The statements of a schema resource, comment lines left out; empty when it cannot be read.
QStringList statements(const QString &schemaResource);
}
