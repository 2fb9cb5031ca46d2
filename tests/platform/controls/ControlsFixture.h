// What every controls test starts from: an empty message queue, the default
// answers and no exceptions on record; forms made in a test go with it.
#pragma once

#include <gtest/gtest.h>

#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WindowTable.h"

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DiscardPostedMessages();
        Application()->SetAnswerProvider(&Answers);
        Application()->ClearShownExceptions();
    }
    void TearDown() override
    {
        FreeApplicationComponents();
        Application()->SetAnswerProvider(nullptr);
        Application()->ClearShownExceptions();
        DiscardPostedMessages();
    }

    // A form the application owns, freed after the test.
    TForm* NewForm(int width = 400, int height = 300)
    {
        TForm* form = new TForm(Application());
        form->SetBounds(100, 100, width, height);
        return form;
    }

    TScriptedAnswers Answers;
};
