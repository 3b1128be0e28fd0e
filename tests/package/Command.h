#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// What a command printed and how it ended.
struct TCommandResult {
    int ExitCode = -1;
    QString Output; // standard output and error, in the order they came
};

// Runs a program to its end, as a user would from a shell, without one.
inline TCommandResult RunCommand(const QString& Program, const QStringList& Arguments) {
    QProcess Process;
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.start(Program, Arguments);
    TCommandResult Result;
    if (!Process.waitForFinished(-1) || Process.exitStatus() != QProcess::NormalExit) {
        Result.Output = Program + QStringLiteral(": ") + Process.errorString();
        return Result;
    }
    Result.ExitCode = Process.exitCode();
    Result.Output = QString::fromLocal8Bit(Process.readAll());
    return Result;
}
