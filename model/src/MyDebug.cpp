#include "model/MyDebug.h"

#include <QFile>
#include <cstdio>

std::unique_ptr<MyDebug> TheDebug;

MyDebug::MyDebug() {
    openFile(DefaultFileName());
}

MyDebug::MyDebug(const QString& fileName) {
    openFile(fileName);
}

MyDebug::MyDebug(QIODevice* device) {
    if (device && device->isWritable()) device_ = device;
}

void MyDebug::openFile(const QString& fileName) {
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "Trace log \"%s\" cannot be created (%s); tracing is off.\n",
                     qUtf8Printable(fileName), qUtf8Printable(file->errorString()));
        return;
    }
    ownedDevice_ = std::move(file);
    device_ = ownedDevice_.get();
}

MyDebug::~MyDebug() {
    for (const DebugClass& record : classes_)
        writeLine(QStringLiteral("%1, I: %2, T: %3")
                      .arg(record.ClassName)
                      .arg(record.Initialize)
                      .arg(record.Terminate));
    if (ownedDevice_) ownedDevice_->close();
}

void MyDebug::writeLine(const QString& line) {
    if (!device_) return;
    QByteArray bytes = line.toUtf8();
    bytes.append("\r\n", 2);
    device_->write(bytes);
}

DebugClass& MyDebug::record(const QString& name) {
    if (DebugClass* found = classes_.Find(name)) return *found;
    classes_.Add(DebugClass{}, name);
    return classes_.Item(classes_.Count());
}

void MyDebug::count(DebugClass& record, QChar kind) {
    if (kind == u'T' || kind == u't')
        ++record.Terminate;
    else if (kind == u'I' || kind == u'i' || kind == u'L' || kind == u'l')
        ++record.Initialize;
}

void MyDebug::myPrint(const QString& sVal) {
    writeLine(sVal);
    const QString name = sVal.mid(2);
    DebugClass& found = record(name);
    found.ClassName = name;
    count(found, sVal.isEmpty() ? QChar() : sVal.at(0));
}

void MyDebug::PrintTrace(char kind, const char* name) {
    if (device_) {
        char line[128];
        int size = std::snprintf(line, sizeof line, "%c %s\r\n", kind, name);
        if (size > 0 && size < int(sizeof line))
            device_->write(line, size);
        else
            writeLine(QLatin1Char(kind) + QStringLiteral(" ") + QLatin1String(name));
    }
    auto cached = literals_.find(name);
    if (cached == literals_.end()) {
        QString text = QString::fromLatin1(name);
        record(text);
        cached = literals_.insert(name, Literal{classes_.PositionOf(text), text});
    }
    DebugClass& found = classes_.Item(cached->position);
    found.ClassName = cached->name;
    count(found, QLatin1Char(kind));
}

void MyDebug::myLog(const QString& sLog) {
    writeLine(QStringLiteral("LOG: ") + sLog);
    // Log lines are rare and meant for diagnosis, so they reach the disk at once.
    if (auto* file = qobject_cast<QFile*>(device_)) file->flush();
}
