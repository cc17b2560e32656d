# SPDX-License-Identifier: Apache-2.0
# hue3_add_uir(<target> RESOURCE "<file name>.uir" HEADER <name>.h FORMS <ui files...> [FILES <extra files...>])
#
# Packs a program's panel forms (and pictures) into one binary resource file beside the executables
# and generates the header of panel and control constants. <target> is an INTERFACE library: linking
# it puts the header on the include path and builds the resource file first, and links the forms
# turned into code (uic), so that the program makes the windows of these forms without reading them.
function(hue3_add_uir target)
    cmake_parse_arguments(U "" "RESOURCE;HEADER" "FORMS;FILES" ${ARGN})
    if(NOT U_RESOURCE OR NOT U_HEADER OR NOT U_FORMS)
        message(FATAL_ERROR "hue3_add_uir(${target}): RESOURCE, HEADER and FORMS are required")
    endif()

    set(gen_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_uir)
    set(header ${gen_dir}/${U_HEADER})
    set(qrc ${gen_dir}/${target}.qrc)
    set(index ${gen_dir}/forms.index)
    set(resource "${CMAKE_BINARY_DIR}/bin/${U_RESOURCE}")

    set(code_dir ${gen_dir}/code)
    set(forms "")
    set(form_args "")
    set(code_forms "")
    set(code_headers "")
    foreach(form IN LISTS U_FORMS)
        get_filename_component(form "${form}" ABSOLUTE)
        list(APPEND forms "${form}")
        list(APPEND form_args --form "${form}")
        get_filename_component(form_name "${form}" NAME)
        get_filename_component(form_base "${form}" NAME_WE)
        list(APPEND code_forms ${code_dir}/${form_name})
        add_custom_command(
            OUTPUT ${code_dir}/${form_base}_form.h
            COMMAND Qt6::uic --no-autoconnection -o ${code_dir}/${form_base}_form.h ${code_dir}/${form_name}
            DEPENDS Qt6::uic ${code_dir}/${form_name}
            COMMENT "Turning ${form_name} of ${target} into code"
            VERBATIM)
        list(APPEND code_headers ${code_dir}/${form_base}_form.h)
    endforeach()
    set(files "")
    set(file_args "")
    foreach(file IN LISTS U_FILES)
        get_filename_component(file "${file}" ABSOLUTE)
        list(APPEND files "${file}")
        list(APPEND file_args --file "${file}")
    endforeach()

    add_custom_command(
        OUTPUT ${header} ${qrc} ${index} ${code_forms} ${code_dir}/forms.cpp
        COMMAND ${CMAKE_COMMAND} -E make_directory ${gen_dir}
        COMMAND hue3-uirgen --header ${header} --qrc ${qrc} --index ${index} ${form_args} ${file_args}
                --compiled ${code_dir} --name ${target}
        DEPENDS hue3-uirgen ${forms} ${files}
        COMMENT "Generating ${U_HEADER} from the forms of ${target}"
        VERBATIM)
    add_custom_command(
        OUTPUT "${resource}"
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin
        COMMAND Qt6::rcc --binary -o "${resource}" ${qrc}
        DEPENDS ${qrc} ${index} ${forms} ${files}
        COMMENT "Packing ${U_RESOURCE}"
        VERBATIM)
    add_custom_target(${target}_generate DEPENDS ${header} "${resource}")

    # Its registration runs when the program starts and nothing calls into it: linked whole.
    add_library(${target}_forms STATIC ${code_dir}/forms.cpp ${code_headers})
    set_target_properties(${target}_forms PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_include_directories(${target}_forms PRIVATE ${code_dir})
    target_link_libraries(${target}_forms PRIVATE hue3_rte Qt6::Widgets)

    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${gen_dir})
    target_link_libraries(${target} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}_forms>")
    add_dependencies(${target} ${target}_generate)
endfunction()
