# quorval_link_qt_first(target): puts Qt Core, Gui, Qml and Quick first in
# the program's list of libraries (CMake would put them last). At start-up
# the dynamic linker looks every symbol up along that list, and most of the
# symbols it binds are theirs: first, each is found sooner.
function(quorval_link_qt_first target)
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed"
        $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Qml>
        $<TARGET_FILE:Qt6::Quick> "LINKER:--pop-state")
endfunction()
