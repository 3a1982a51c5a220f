# The product's logo and badge: SVG drawings in app/assets/icons, rendered to
# PNG by the build (rsvg-convert, from librsvg2-bin) and put in the resources
# of <target> as qrc:/assets/icons/<name>.png.
function(quorval_add_product_images target)
    find_program(RSVG_CONVERT rsvg-convert REQUIRED)
    set(source_dir ${PROJECT_SOURCE_DIR}/app/assets/icons)
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/product_images)
    # name and pixel size: the biggest use (the loading screen's 100 px
    # logo, the login's 110 px badge) on a 3x screen, and no more: the
    # loading screen decodes it before it shows.
    set(images pelumar_logo 300 pelumar_badge 330)
    set(outputs)
    while(images)
        list(POP_FRONT images name size)
        set(png ${out_dir}/assets/icons/${name}.png)
        add_custom_command(
            OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}/assets/icons
            COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${source_dir}/${name}.svg
            DEPENDS ${source_dir}/${name}.svg
            COMMENT "Rendering ${name}.png"
            VERBATIM)
        list(APPEND outputs ${png})
    endwhile()
    qt_add_resources(${target} product_images PREFIX / BASE ${out_dir} FILES ${outputs})
endfunction()
