/*
 * Pins down how a document identifier builds its title, what freshly made records hold, and the
 * bytes in which a DocumentInfo and its step graph are stored. The storage tests save through a
 * BinaryWriter into a memory buffer, then load those bytes through a BinaryReader into a second
 * record. One compares with bytes written by hand, so a change made alike to Save and Load still
 * shows; the other damages the bytes and expects the target to stay as it was.
 */
#include "model/BinaryReader.h"
#include "model/BinaryWriter.h"
#include "model/DocIdentifier.h"
#include "model/DocumentInfo.h"
#include "model/ModelError.h"
#include "model/TaskInfo.h"
#include "model/TupelSI.h"

#include "TestSupport.h"

#include <QBuffer>
#include <gtest/gtest.h>

TEST(DocIdentifier, TitleJoinsTheNonEmptyTexts) {
    const struct {
        const char* type;
        const char* job;
        const char* created;
        const char* title;
    } cases[] = {{"", "", "", ""},
                 {"", "4711", "", "4711"},
                 {"Antrag", "", "01.02.2003", "Antrag, 01.02.2003"},
                 {"Antrag", "4711", "01.02.2003", "Antrag, 4711, 01.02.2003"},
                 {"Antrag", "", "", "Antrag"}};
    for (const auto& c : cases) {
        DocIdentifier id;
        id.DocType = c.type;
        id.DocJob = c.job;
        id.DocCreated = c.created;
        EXPECT_EQ(id.Title(), c.title) << c.type << "|" << c.job << "|" << c.created;
    }
}

TEST(Records, StartEmpty) {
    DocumentInfo doc;
    EXPECT_TRUE(doc.Selected);
    EXPECT_EQ(doc.Created(), 0.0);
    EXPECT_EQ(doc.Modified(), 0.0);
    EXPECT_EQ(doc.UpdatedBy, nullptr);
    EXPECT_EQ(doc.ID, 0);

    TupelSI tuple;
    EXPECT_TRUE(tuple.UpdatedDocs.IsEmpty());
    EXPECT_EQ(tuple.IntegerValue, 0);

    TaskInfo info;
    EXPECT_EQ(info.AgentNumber + info.TaskNumber + info.WorkStep + info.AgentTaskNumber, 0);
    EXPECT_TRUE(info.ID.isEmpty());
}

TEST(DocumentInfo, SavesItsRecordAndGraphAsHandWrittenAndLoadsThemBack) {
    DocumentInfo doc;
    doc.WFType = "[Typ]";
    doc.WFJob = "1";
    // The two low bytes differ, so the stored 04010000 shows that the low byte comes first.
    doc.ID = 0x104;
    doc.UpdatedBy = std::make_shared<ADJList>();
    auto p = std::make_shared<WSTask>();
    p->TaskNumber = 1;
    p->Number = 1;
    auto q = std::make_shared<WSTask>();
    q->TaskNumber = 2;
    q->Number = 2;
    doc.UpdatedBy->InsertEdge(p, q);
    // Levels are stored with the steps, so they must be assigned before Save: they are the fourth
    // number of a step, 0100 for the first and 0200 for the second.
    doc.UpdatedBy->AssignWorkSteps();

    const QByteArray golden = Hex("0500 5B5479705D  0100 31"          // type "[Typ]", job "1"
                                  "0000000000000000 0000000000000000" // no dates
                                  "04010000"                          // note ID 0x104
                                  "0200 0000 0100 0100 0100 0000 0200 0200 0200"
                                  "0200 0100 0000 0100 0200 0200 0200 0100 0200 0100 0000");
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    BinaryWriter out(&buffer);
    doc.Save(out);
    EXPECT_EQ(buffer.data().toHex(' '), golden.toHex(' '));

    // Saving left the position at the end; without the seek the reader would find nothing.
    buffer.seek(0);
    BinaryReader in(&buffer);
    DocumentInfo loaded;
    loaded.Load(in);
    EXPECT_EQ(loaded.WFType, "[Typ]");
    EXPECT_EQ(loaded.WFJob, "1");
    EXPECT_EQ(loaded.ID, 0x104);
    ASSERT_NE(loaded.UpdatedBy, nullptr);
    EXPECT_EQ(loaded.UpdatedBy->NumOfTasks(), 2);
    EXPECT_EQ(loaded.UpdatedBy->GetVertex(2)->WorkStep, 2);
}

TEST(DocumentInfo, DatesRoundTripAndADamagedRecordChangesNothing) {
    DocumentInfo doc;
    doc.SetCreated(37653.5);
    doc.SetModified(45000.25);
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    BinaryWriter out(&buffer);
    doc.Save(out); // no graph: written as an empty one
    const QByteArray bytes = buffer.data();

    DocumentInfo loaded;
    QByteArray copy = bytes;
    QBuffer good(&copy);
    good.open(QIODevice::ReadOnly);
    BinaryReader in(&good);
    loaded.Load(in);
    EXPECT_EQ(loaded.Created(), 37653.5);
    EXPECT_EQ(loaded.Modified(), 45000.25);
    // A null graph comes back as an empty object, not as null.
    EXPECT_EQ(loaded.UpdatedBy->NumOfTasks(), 0);

    QByteArray nanDate = bytes;
    // Two empty texts take two length bytes each, so the creation date fills bytes 4 to 11. The
    // new value is a NaN, low byte first.
    nanDate.replace(4, 8, Hex("000000000000F87F"));
    // With just the last byte cut, Load fails after the texts and dates were readable, so the kept
    // WFType shows that nothing is assigned before the whole record is in.
    for (QByteArray damaged : {bytes.left(bytes.size() - 1), nanDate}) {
        DocumentInfo target;
        target.WFType = "keep";
        QBuffer device(&damaged);
        device.open(QIODevice::ReadOnly);
        BinaryReader reader(&device);
        EXPECT_THROW(target.Load(reader), ModelError);
        EXPECT_EQ(target.WFType, "keep");
        EXPECT_EQ(target.UpdatedBy, nullptr);
    }
}
