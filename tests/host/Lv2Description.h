#pragma once

// The LV2 bundle that the suite loads, read as RDF by lilv, the library most LV2 hosts read
// descriptions with. Only in suites built with JUCE's LV2 hosting, whose copy of lilv it uses.

#include "BuiltModules.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wzero-as-null-pointer-constant", "-Wsign-conversion")
extern "C"
{
#include <lilv/lilv/lilv.h> // JUCE's own copy, compiled into its LV2 hosting
#include <lv2/core/lv2.h>
#include <lv2/port-groups/port-groups.h>
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <memory>
#include <set>
#include <string>

namespace qrw::host
{

/** The bundle's description, beside the LV2 vocabularies that scripts/install-deps.sh installs
    (lv2-dev) where they are: they name the plug-in classes, and DOAP's classes too, as in hosts
    that load them. */
class Lv2Description : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto folder = PluginHost::lv2Folder();
        ASSERT_TRUE (folder.getChildFile ("QRW Compressor.lv2").getChildFile ("dsp.ttl").existsAsFile()) << folder.getFullPathName();

        const juce::File vocabularies ("/usr/lib/lv2");
        hasVocabularies = vocabularies.getChildFile ("core.lv2").isDirectory();
        const auto path = ! hasVocabularies || folder == vocabularies
                              ? folder.getFullPathName()
                              : folder.getFullPathName() + ":" + vocabularies.getFullPathName();

        const Node pathNode { lilv_new_string (world.get(), path.toRawUTF8()) };
        lilv_world_set_option (world.get(), LILV_OPTION_LV2_PATH, pathNode.get());
        lilv_world_load_all (world.get());

        const Node pluginUri { uri (built::lv2Uri) };
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), pluginUri.get());
        ASSERT_NE (plugin, nullptr) << built::lv2Uri << " in " << path;

        // Asking for what dsp.ttl says makes lilv read it: until then it knows only the manifest.
        ASSERT_EQ (text (Node { lilv_plugin_get_name (plugin) }), "QRW Compressor");
    }

    struct NodeDeleter { void operator() (LilvNode* node) const noexcept { lilv_node_free (node); } };
    struct WorldDeleter { void operator() (LilvWorld* w) const noexcept { lilv_world_free (w); } };
    using Node = std::unique_ptr<LilvNode, NodeDeleter>;

    LilvNode* uri (const char* text) const { return lilv_new_uri (world.get(), text); }

    /** A node's text; empty for none. */
    static std::string text (const Node& node) { return node != nullptr ? lilv_node_as_string (node.get()) : ""; }

    /** The one value of a property of a subject, or none. */
    Node value (const LilvNode* subject, const char* property) const
    {
        const Node predicate { uri (property) };
        return Node { lilv_world_get (world.get(), subject, predicate.get(), nullptr) };
    }

    /** The symbols of the plug-in's ports that have `property`. */
    std::set<std::string> portsWithProperty (const char* property) const
    {
        const Node propertyNode { uri (property) };
        std::set<std::string> symbols;

        for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);

            if (lilv_port_has_property (plugin, port, propertyNode.get()))
                symbols.insert (lilv_node_as_string (lilv_port_get_symbol (plugin, port)));
        }

        return symbols;
    }

    /** The name of the port group that the port belongs to, or an empty string. */
    std::string groupNameOf (const char* symbol) const
    {
        const Node symbolNode { lilv_new_string (world.get(), symbol) };
        const auto* port = lilv_plugin_get_port_by_symbol (plugin, symbolNode.get());

        if (port == nullptr)
            return {};

        const Node groupPredicate { uri (LV2_PORT_GROUPS__group) }, namePredicate { uri (LV2_CORE__name) };
        const Node group { lilv_port_get (plugin, port, groupPredicate.get()) };

        if (group == nullptr)
            return {};

        const Node name { lilv_world_get (world.get(), group.get(), namePredicate.get(), nullptr) };
        return name != nullptr ? lilv_node_as_string (name.get()) : "";
    }

    std::unique_ptr<LilvWorld, WorldDeleter> world { lilv_world_new() };
    const LilvPlugin* plugin = nullptr;
    bool hasVocabularies = false;
};

} // namespace qrw::host
