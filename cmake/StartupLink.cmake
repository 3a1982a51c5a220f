# quorval_link_for_startup(target): links a program so that the dynamic
# linker does less before main().
# - Qt Core, Gui, Qml and Quick come first in its list of libraries (CMake
#   would put them last). Every symbol is looked up along that list, and
#   most of the symbols the program binds are theirs: each is found sooner.
# - Its relative relocations are packed (DT_RELR, glibc 2.36 and later):
#   some 19,000 of them, one per pointer in its tables (the QML types, the
#   meta-objects), were 450 KB of records read in full at every start and
#   kept resident; packed, they take a few kilobytes.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" QUORVAL_HAS_PACKED_RELOCS)

function(quorval_link_for_startup target)
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed"
        $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Qml>
        $<TARGET_FILE:Qt6::Quick> "LINKER:--pop-state")
    if(QUORVAL_HAS_PACKED_RELOCS)
        target_link_options(${target} PRIVATE "LINKER:-z,pack-relative-relocs")
    endif()
endfunction()
