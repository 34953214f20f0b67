# ASan + UBSan for the sanitizer build; applied to everything so that the libraries and tests agree.
if(TESSALY_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
