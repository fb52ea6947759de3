package cls;

import java.lang.annotation.Retention;
import java.lang.annotation.RetentionPolicy;

@Retention(RetentionPolicy.RUNTIME)
public @interface Annotated {
    String value() default "none";
    int[] numbers() default {1, 2};
}
