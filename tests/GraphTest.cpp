#include "TestSupport.h"

#include <string>

namespace {

struct LoadCase {
    const char* name;
    std::string text;
    const char* error;  // nullptr when the file loads
};

// Files that the loader must refuse, each with its one message, and files
// at the edge of the format that must load.
TEST(GraphLoad, MessagesTable)
{
    const LoadCase cases[] = {
        {"triangle", "3\n0 1 1\n1 0 1\n1 1 0\n", nullptr},
        {"no trailing newline", "2\n0 1\n1 0", nullptr},
        {"count one", "1\n0\n", "Chyba: Je zadan nedostatecny pocet vrcholu (1)"},
        {"count with plus sign", "+2\n0 0\n0 0\n", nullptr},
        {"count negative", "-3", "Chyba: Je zadan nedostatecny pocet vrcholu (-3)"},
        {"upper edge, lower none", "2\n0 1\n0 0\n", "Chyba: Mezi uzly 2 a 1 ma byt hrana"},
        {"lower edge, upper none", "2\n0 0\n1 0\n", "Chyba: Mezi uzly 2 a 1 nema byt hrana"},
        {"empty", "", "Chyba: Soubor neobsahuje pocet vrcholu"},
        {"white space only", " \n\t\r\n", "Chyba: Soubor neobsahuje pocet vrcholu"},
        {"word as count", "tri\n0 1\n", "Chyba: Soubor neobsahuje pocet vrcholu"},
        {"sign only", "-\n", "Chyba: Soubor neobsahuje pocet vrcholu"},
        {"count above 32 bits", "99999999999\n0 0\n0 0\n", "Chyba: Soubor neobsahuje pocet vrcholu"},
        {"count below 32 bits", "-2147483649\n", "Chyba: Soubor neobsahuje pocet vrcholu"},
        {"lowest 32-bit count", "-2147483648\n", "Chyba: Je zadan nedostatecny pocet vrcholu (-2147483648)"},
        {"huge count, small matrix", "2000000000\n0 0\n0 0\n", "Chyba: Soubor je pro 2000000000 vrcholu prilis kratky"},
        {"largest count", "2147483647\n0 0\n", "Chyba: Soubor je pro 2147483647 vrcholu prilis kratky"},
        {"no rows", "3\n", "Chyba: Soubor je pro 3 vrcholu prilis kratky"},
        {"missing last row", "3\n0 1 1\n1 0 1\n", "Chyba: V souboru chybi radek 3 matice"},
        {"missing second row", "2\n0 0\n", "Chyba: V souboru chybi radek 2 matice"},
        {"short first row", "3\n0 1\n1 0 1\n1 1 0\n", "Chyba: Radek 1 matice je prilis kratky"},
        {"short last row at end of file", "3\n0 1 1\n1 0 1\n1 1", "Chyba: Radek 3 matice je prilis kratky"},
        {"carriage return is an ordinary character", "2\n0 1\r\n1\r\n", "Chyba: Radek 2 matice je prilis kratky"},
        {"inconsistency before the short end", "3\n0 1 0\n0\n", "Chyba: Mezi uzly 2 a 1 ma byt hrana"},
        {"empty row line", "2\n0 0\n\n", "Chyba: Radek 2 matice je prilis kratky"},
    };
    for (const auto& c : cases) {
        Graph g;
        std::string error;
        bool ok = g.load(c.text.data(), c.text.size(), error);
        if (c.error) {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_EQ(error, c.error) << c.name;
            EXPECT_EQ(g.getNodesCount(), 0) << c.name;
        } else {
            EXPECT_TRUE(ok) << c.name << ": " << error;
        }
    }
}

TEST(GraphLoad, NumbersEdgesInReadingOrderWithSelfLoops)
{
    const std::string text = "3\n1 1 1\n1 0 1\n1 1 1\n";
    Graph g;
    std::string error;
    ASSERT_TRUE(g.load(text.data(), text.size(), error));
    EXPECT_EQ(g.getNodesCount(), 3);
    EXPECT_EQ(g.getEdgesCount(), 5);
    const int expected[3][3] = {{1, 2, 3}, {2, 0, 4}, {3, 4, 5}};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(g.getCell(i, j), expected[i][j]) << i << "," << j;
}

TEST(GraphNeighbours, ListsSelectedNeighboursThenMinusOnes)
{
    const std::string text = "4\n1 1 0 1\n1 0 1 1\n0 1 0 0\n1 1 0 0\n";
    Graph g;
    std::string error;
    ASSERT_TRUE(g.load(text.data(), text.size(), error));
    // Edges: 1 = 0-0, 2 = 0-1, 3 = 0-3, 4 = 1-2, 5 = 1-3.
    bool all[5] = {true, true, true, true, true};
    bool some[5] = {true, false, true, true, false};
    int out[4];
    g.getNeighbours(0, all, out);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 1, 3, -1}));
    g.getNeighbours(0, some, out);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 3, -1, -1}));
    g.getNeighbours(1, some, out);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{2, -1, -1, -1}));
}

TEST(GraphOutput, EchoAndPrintFormats)
{
    const std::string text = "3\n1 1 0\n1 0 1\n0 1 0\n";
    Graph g;
    std::string error;
    ASSERT_TRUE(g.load(text.data(), text.size(), error));
    bool flags[3] = {false, true, false};
    testing::internal::CaptureStdout();
    g.echo();
    g.print(flags);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  1  2  0\n  2  0  3\n  0  3  0\n\n\n"
              "0 1 0 \n1 0 0 \n0 0 0 \n");
}

TEST(GraphOutput, WideEdgeNumbersWidenTheirFields)
{
    // A complete graph on 46 nodes has 1035 edges: the last ones need four
    // digits and touch the field before them.
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i < 46; i++)
        for (int j = i + 1; j < 46; j++)
            edges.push_back({i, j});
    const std::string text = matrixText(46, edges);
    Graph g;
    std::string error;
    ASSERT_TRUE(g.load(text.data(), text.size(), error));
    testing::internal::CaptureStdout();
    g.echo();
    std::string echo = testing::internal::GetCapturedStdout();
    // The last row ends with edges 42-46 to 45-46, then the diagonal.
    EXPECT_EQ(echo.substr(echo.size() - 22), "1029103210341035  0\n\n\n");
}

} // namespace
