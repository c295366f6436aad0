/*
 * Puts the same questions to agents, tasks and their combinations through one small value type and
 * checks that each answer comes from the right part of the workflow. The first test converts
 * between the type and view modes or image lists without a workflow. The others read a small
 * hand-made workflow, once with tasks and once with agents only. The helpers gather answers given
 * one at a time into vectors, so a whole list can be compared at once.
 */
#include "model/Entity.h"

#include "HandDocs.h"
#include "model/Collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
const Entity kAll[] = {Entity::Agent, Entity::Task, Entity::AgentTask};

// Asks for the count first and then for the documents from 1 up to it. An item outside the range
// yields an empty vector, because its count is 0.
std::vector<int16_t> DocsOf(const Workflow& wf, Entity entity, int16_t item) {
    std::vector<int16_t> docs;
    for (int16_t i = 1; i <= entity.NumOfDocsUpdatedBy(wf, item); ++i)
        docs.push_back(entity.UpdatedByDoc(wf, item, i));
    return docs;
}

// Keeps one entry per step in step order, so an item occurring in two steps appears twice and a
// step without the item appears as 0.
std::vector<int16_t> ItemsOf(const Workflow& wf, Entity entity, int16_t doc) {
    std::vector<StepInfo> steps;
    wf.AllStepsOf(doc, steps);
    std::vector<int16_t> items;
    for (const StepInfo& step : steps)
        items.push_back(entity.ItemOf(step));
    return items;
}

std::vector<int16_t> Numbers(const Collection<int16_t>& list) {
    return std::vector<int16_t>(list.begin(), list.end());
}
} // namespace

TEST(Entity, ViewModesAndImageListsConvertBothWays) {
    const struct {
        Entity entity;
        int16_t mode;
        ImageList plain, marked;
        const char* key;
        Entity other;
    } cases[] = {
        {Entity::Agent, ViewModeAgent, ImageList::Agent, ImageList::MarkAgent, "agent", Entity::Task},
        {Entity::Task, ViewModeTask, ImageList::Task, ImageList::MarkTask, "task", Entity::Agent},
        {Entity::AgentTask, ViewModeAgentTask, ImageList::AgentTask, ImageList::MarkAgentTask, "agenttask",
         Entity::AgentTask},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Entity::OfViewMode(c.mode), c.entity);
        EXPECT_EQ(c.entity.ViewMode(), c.mode);
        EXPECT_EQ(c.entity.Images(false), c.plain);
        EXPECT_EQ(c.entity.Images(true), c.marked);
        EXPECT_EQ(Entity::OfImages(c.plain), c.entity);
        EXPECT_EQ(Entity::OfImages(c.marked), c.entity);
        EXPECT_FALSE(Entity::Marked(c.plain));
        EXPECT_TRUE(Entity::Marked(c.marked));
        EXPECT_STREQ(c.entity.Key(), c.key);
        EXPECT_EQ(c.entity.Other(), c.other);
        // The three arguments are consecutive, so the result is 1550 plus the place of the chosen
        // one, counted from 0. This ties Pick to the same order as Index.
        EXPECT_EQ(c.entity.Pick(1550, 1551, 1552), 1550 + c.entity.Index());
    }
    // Every code other than the agent and task views stands for the combinations, as the views
    // have always read it.
    for (int mode : {0, int(GraphModeWorkstep), int(DrawModeMatrix), -1, 32767})
        EXPECT_EQ(Entity::OfViewMode(static_cast<int16_t>(mode)), Entity::AgentTask) << mode;
    // An image list that belongs to none of the three gives no entity at all, unlike an unknown
    // view mode, which falls back to the combinations.
    EXPECT_EQ(Entity::OfImages(ImageList::None), std::nullopt);
    EXPECT_EQ(Entity::OfImages(ImageList::Program), std::nullopt);
    EXPECT_FALSE(Entity::Marked(ImageList::Program));
}

// d1 A:X>B:Y>C:X, d2 A:X>B:X, d3 C:Y, d4 B:Y>A:X. Combinations by first appearance: 1 A:X, 2 B:Y,
// 3 C:X, 4 B:X, 5 C:Y.
TEST(Entity, AnswersFromItsOwnMappingAndDocumentIndex) {
    auto wf = ReadHand(W1WithTasks(), {.programIcons = true}).Take();
    ASSERT_TRUE(wf);
    const struct {
        Entity entity;
        int16_t count;
        int16_t item;
        const char* name;
        std::vector<int16_t> docs;   ///< of `item`
        std::vector<int16_t> ofDoc2; ///< the items of document 2's steps
    } cases[] = {
        {Entity::Agent, 3, 2, "B", {1, 2, 4}, {1, 2}},
        {Entity::Task, 2, 2, "Y", {1, 3, 4}, {1, 1}},
        {Entity::AgentTask, 5, 4, "B\r\nX", {2}, {1, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entity.Key());
        const Entity e = c.entity;
        EXPECT_TRUE(e.HasNames(*wf));
        EXPECT_EQ(e.NumOfNames(*wf), c.count);
        EXPECT_EQ(e.GetName(*wf, c.item), QString::fromUtf8(c.name));
        // 0 and the number after the last one are the nearest invalid items; both must give an
        // empty name, not an error.
        EXPECT_EQ(e.GetName(*wf, 0), QString());
        EXPECT_EQ(e.GetName(*wf, static_cast<int16_t>(c.count + 1)), QString());
        // Agent B works in d1, d2 and d4, task Y in d1, d3 and d4, while the combination B:X
        // occurs in d2 alone.
        EXPECT_EQ(DocsOf(*wf, e, c.item), c.docs);
        EXPECT_EQ(e.UpdatedByDoc(*wf, c.item, static_cast<int16_t>(c.docs.size() + 1)), 0);
        EXPECT_EQ(e.NumOfDocsUpdatedBy(*wf, static_cast<int16_t>(c.count + 1)), 0);
        // There are four documents, so 0 and 5 lie just outside and must be answered with false,
        // as neither is in the expected list.
        for (int16_t doc = 0; doc <= 5; ++doc) {
            const bool listed = std::find(c.docs.begin(), c.docs.end(), doc) != c.docs.end();
            EXPECT_EQ(e.IsDocUpdatedBy(*wf, doc, c.item), listed) << "document " << doc;
        }
        // Document 2 is A:X>B:X. That gives agents 1, 2, tasks 1, 1 and combinations 1, 4, because
        // B:X first appears there, after A:X, B:Y and C:X have been numbered.
        EXPECT_EQ(ItemsOf(*wf, e, 2), c.ofDoc2);
        std::vector<int16_t> all;
        for (int16_t n = 1; n <= c.count; ++n)
            all.push_back(n);
        EXPECT_EQ(Numbers(e.AvailableItems(*wf)), all);
    }
    // Each entity reads its own icon numbers.
    wf->mapTasks->LetTaskIconNumber(2, 17);
    EXPECT_EQ(Entity(Entity::Task).GetIconNumber(*wf, 2), 17);
    // Item 2 exists for all three entities, so reading the wrong mapping would return 17 here
    // instead of failing visibly. Number 3 in the line for tasks below is past the last task and
    // gives 0.
    EXPECT_NE(Entity(Entity::Agent).GetIconNumber(*wf, 2), 17);
    EXPECT_NE(Entity(Entity::AgentTask).GetIconNumber(*wf, 2), 17);
    EXPECT_EQ(Entity(Entity::Task).GetIconNumber(*wf, 3), 0);
}

TEST(Entity, WithoutItsMappingThereAreNoItems) {
    // Agents only: no tasks and no combinations.
    auto wf = ReadHand(W1(), {.tasks = false, .programIcons = true}).Take();
    ASSERT_TRUE(wf);
    // These two assertions make sure the setup really lacks the mappings; otherwise the
    // expectations below would test something else.
    ASSERT_FALSE(wf->mapTasks);
    ASSERT_FALSE(wf->mapAgentsTasks);
    for (Entity e : kAll) {
        SCOPED_TRACE(e.Key());
        // Only the agents have a mapping here, so this flag picks between real answers and the
        // empty ones: no names, count 0 and icon 0.
        const bool agents = e == Entity::Agent;
        EXPECT_EQ(e.HasNames(*wf), agents);
        EXPECT_EQ(e.NumOfNames(*wf), agents ? 3 : 0);
        EXPECT_EQ(e.GetName(*wf, 1), agents ? QStringLiteral("A") : QString());
        EXPECT_EQ(e.GetIconNumber(*wf, 1) != 0, agents);
        EXPECT_EQ(e.AvailableItems(*wf).Count(), agents ? 3 : 0);
        EXPECT_EQ(e.NumOfDocsUpdatedBy(*wf, 1), agents ? 3 : 0);
        // Steps without the item carry 0.
        const std::vector<int16_t> items =
            agents ? std::vector<int16_t>{1, 2, 3} : std::vector<int16_t>{0, 0, 0};
        // The steps exist even where the entity has no items, so document 1 still yields three
        // entries, and a caller must be ready for item 0.
        EXPECT_EQ(ItemsOf(*wf, e, 1), items);
    }
}
