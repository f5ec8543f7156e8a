/*
 * Tests Lv2TurtleFix::mend, which takes Turtle text and either writes a mended copy and returns
 * true, or returns false with a single reason in its error string. The first test feeds text
 * shaped like generated parameter descriptions. It checks that integer bounds become decimals,
 * that scale point values given over 0 to 1 are moved into each parameter's own range, and that a
 * bare e-mail gains a mailto: scheme. It also checks that mending the result again changes
 * nothing. The second test gives inputs that mend must refuse and compares each exact reason.
 */
#include "tools/lv2ttl/Lv2TurtleFix.h"

#include <gtest/gtest.h>

namespace
{
    // What the framework writes for a choice parameter and a knob, word for word.
    constexpr const char* generated = R"(@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .

plug:type
	a lv2:Parameter ;
	rdfs:label "Type" ;
	rdfs:range atom:Float ;
	lv2:default 0 ;
	lv2:minimum 0 ;
	lv2:maximum 3	 ;
	lv2:portProperty lv2:enumeration ;
	lv2:scalePoint [
		rdfs:label "Ghost" ;
		rdf:value 0 ;
	], [
		rdfs:label "Banshee" ;
		rdf:value 0.333333 ;
	], [
		rdfs:label "Restless" ;
		rdf:value 0.666667 ;
	], [
		rdfs:label "Lingering" ;
		rdf:value 1 ;
	] .

plug:output
	a lv2:Parameter ;
	rdfs:label "Output" ;
	rdfs:range atom:Float ;
	lv2:default 0.5 ;
	lv2:minimum -24 ;
	lv2:maximum 24 .

<https://example.com/plugin>
	lv2:port [ lv2:index 0 ; lv2:default 0.0 ] ;
	doap:maintainer [
		a foaf:Person ;
		foaf:name "Maker" ;
		foaf:homepage <https://example.com> ;
		foaf:mbox <help@example.com> ;
	] .
)";
} // namespace

TEST (Lv2TurtleFix, BoundsBecomeDecimalsAndScalePointsTakeTheParametersOwnUnits)
{
    std::string mended, error;
    // ASSERT stops the test if mending fails, so no searches run on empty output, and the reason
    // is printed.
    ASSERT_TRUE (Lv2TurtleFix::mend (generated, mended, error)) << error;

    // Worked trace: Type runs from 0 to 3, so its scale value 0.333333 becomes 0.333333 × 3 ≈ 1.0,
    // 0.666667 becomes 2.0 and 1 becomes 3.0; the tab before the semicolon on the maximum is kept
    // as written.
    for (const auto* expected : { "lv2:default 0.0 ;", "lv2:minimum 0.0 ;", "lv2:maximum 3.0\t ;", "rdf:value 0.0 ;",
                                  "rdf:value 1.0 ;", "rdf:value 2.0 ;", "rdf:value 3.0 ;", "lv2:default 0.5 ;",
                                  "lv2:minimum -24.0 ;", "lv2:maximum 24.0 ." })
        EXPECT_NE (mended.find (expected), std::string::npos) << expected << " missing from\n" << mended;

    EXPECT_EQ (mended.find ("0.333333"), std::string::npos);
    // The port block already has a decimal default and is not a parameter, so it must come through
    // untouched.
    EXPECT_NE (mended.find ("lv2:port [ lv2:index 0 ; lv2:default 0.0 ] ;"), std::string::npos);  // only parameters change
    EXPECT_NE (mended.find ("foaf:mbox <mailto:help@example.com> ;"), std::string::npos);
    // A homepage that already has a scheme stays unchanged.
    EXPECT_NE (mended.find ("foaf:homepage <https://example.com> ;"), std::string::npos);

    // Mending twice changes nothing more: the build step may run again on the same bundle.
    std::string again;
    ASSERT_TRUE (Lv2TurtleFix::mend (mended, again, error)) << error;
    EXPECT_EQ (again, mended);
}

TEST (Lv2TurtleFix, DataItCannotVouchForStopsTheBuild)
{
    // Has a default but no minimum or maximum.
    const std::string noRange = "plug:a\n\ta lv2:Parameter ;\n\tlv2:default 0 .\n\n";
    // Three points spread evenly over 0 to 1 would sit at 0, 0.5 and 1, so 0.2 breaks the spacing.
    const std::string uneven = "plug:a\n\ta lv2:Parameter ;\n\tlv2:default 0 ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 2 ;\n"
                               "\tlv2:scalePoint [ rdf:value 0 ; ], [ rdf:value 0.2 ; ], [ rdf:value 1 ; ] .\n\n";
    // Default 5 against a range of 0 to 1.
    const std::string outside = "plug:a\n\ta lv2:Parameter ;\n\tlv2:default 5 ;\n\tlv2:minimum 0 ;\n\tlv2:maximum 1 .\n\n";

    struct Case { std::string text; const char* reason; };
    // The last case cuts the closing " .\n\n" off outside and appends an empty mbox; its default
    // is still out of range, yet the expected reason is the e-mail one.
    const Case cases[] { { noRange, "The parameter plug:a has no range or default." },
                         { uneven, "The scale points of plug:a are not evenly spread over 0 to 1 as expected." },
                         { outside, "The default of plug:a lies outside its range." },
                         { "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n", "The generated data describes no parameters." },
                         { outside.substr (0, outside.size() - 4) + " ;\n\tfoaf:mbox <> .\n\n", "The maker's e-mail is empty: set it in the build." } };
    for (const auto& c : cases)
    {
        std::string mended, error;
        EXPECT_FALSE (Lv2TurtleFix::mend (c.text, mended, error));
        // The message must match exactly, not just contain the reason.
        EXPECT_EQ (error, c.reason);
    }
}
