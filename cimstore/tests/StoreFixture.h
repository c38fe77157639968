// A record file in a scratch folder of its own, and instances to store in it.
#ifndef CIMSTORE_TESTS_STOREFIXTURE_H
#define CIMSTORE_TESTS_STOREFIXTURE_H

#include <cimstore/CimObjectFile.h>
#include <cimstore/Conversions.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* const info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        // A random part keeps runs of the same suite (several build folders at once) apart.
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() / ("cimstore_" + name + "_" + std::to_string(random()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        file_ = dir_ / "instances.dat";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    Pegasus::String fileName() const { return RQ::make_String(file_.wstring()); }

    std::string fileBytes() const
    {
        std::ifstream in(file_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // An instance of the class with key Name and a few other properties.
    static Pegasus::CIMInstance fan(const char* nameSpace, const char* className, const char* name,
                                    Pegasus::Uint32 speed = 1200, const std::string& note = "")
    {
        using namespace Pegasus;
        CIMInstance i(className);
        Array<CIMKeyBinding> keys;
        keys.append(CIMKeyBinding("Name", name, CIMKeyBinding::STRING));
        keys.append(CIMKeyBinding("Index", "1", CIMKeyBinding::NUMERIC));
        i.setPath(CIMObjectPath("", nameSpace, className, keys));
        i.addProperty(CIMProperty("Name", CIMValue(String(name))));
        i.addProperty(CIMProperty("Speed", CIMValue(speed)));
        i.addProperty(CIMProperty("Note", CIMValue(String(note.c_str()))));
        return i;
    }

    std::filesystem::path dir_;
    std::filesystem::path file_;
};

#endif
